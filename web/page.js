// The page's front end: the engine's module replays the log; this draws the quads it
// records for each position on the canvas with the embedded pictures, and shows the
// status texts, the hand list, the result banner, the standings and the score chart as
// the window does. Nothing is fetched: pictures and log come from the page itself.
"use strict";
(function () {
  const data = JSON.parse(document.getElementById("mj-data").textContent);
  const $ = (id) => document.getElementById(id);
  const canvas = $("board");
  const ctx = canvas.getContext("2d");
  const pictures = new Map();  // name -> ImageBitmap
  const tinted = new Map();    // name|colour -> canvas
  const page = { ready: false, frame: null, results: null, error: null, notice: "" };
  window.mahjongPage = page;
  let api = null;
  let frame = null;
  let playing = null;  // the timer while playing
  let ended = false;

  function bytesOf(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  function showNotice(text) {
    page.notice = text;
    const box = $("notice");
    box.textContent = text;
    box.hidden = false;
    clearTimeout(showNotice.timer);
    showNotice.timer = setTimeout(() => { box.hidden = true; }, 6000);
  }

  // The table's place in a canvas of w x h pixels: its design aspect kept, centred.
  function tableRect(w, h) {
    const aspect = 876 / 844;
    if (w > h * aspect) {
      const tw = Math.round(h * aspect);
      return { x: Math.trunc((w - tw) / 2), y: 0, w: tw, h: h };
    }
    const th = Math.round(w / aspect);
    return { x: 0, y: Math.trunc((h - th) / 2), w: w, h: th };
  }

  function tintedPicture(name, r, g, b) {
    const key = name + "|" + r + "," + g + "," + b;
    let done = tinted.get(key);
    if (done) return done;
    const image = pictures.get(name);
    done = document.createElement("canvas");
    done.width = image.width;
    done.height = image.height;
    const c = done.getContext("2d");
    c.drawImage(image, 0, 0);
    c.globalCompositeOperation = "multiply";
    c.fillStyle = "rgb(" + r * 255 + "," + g * 255 + "," + b * 255 + ")";
    c.fillRect(0, 0, done.width, done.height);
    c.globalCompositeOperation = "destination-in";
    c.drawImage(image, 0, 0);
    tinted.set(key, done);
    return done;
  }

  // Draws the recorded quads: each a picture mapped by the affine transform its first
  // three corners give, clipped to the quad, or a filled quad.
  function draw() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.round(canvas.clientWidth * dpr);
    const h = Math.round(canvas.clientHeight * dpr);
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = "#fff";
    ctx.fillRect(0, 0, w, h);
    if (!frame) return;
    const rect = tableRect(w, h);
    const X = (x) => rect.x + (x / 100) * rect.w;
    const Y = (y) => rect.y + (1 - y / 100) * rect.h;
    ctx.imageSmoothingEnabled = true;
    for (const q of frame.quads) {
      const name = q[0], textured = q[1] === 1;
      const px = [X(q[2]), X(q[4]), X(q[6]), X(q[8])];
      const py = [Y(q[3]), Y(q[5]), Y(q[7]), Y(q[9])];
      const [r, g, b, a] = [q[18], q[19], q[20], q[21]];
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = a;
      ctx.beginPath();
      ctx.moveTo(px[0], py[0]);
      for (let i = 1; i < 4; ++i) ctx.lineTo(px[i], py[i]);
      ctx.closePath();
      const image = textured ? pictures.get(name) : null;
      if (!image) {
        if (textured) continue;  // a picture the page does not hold draws nothing
        ctx.fillStyle = "rgba(" + r * 255 + "," + g * 255 + "," + b * 255 + ",1)";
        ctx.fill();
        continue;
      }
      // Texture coordinates in picture pixels, rows from the top.
      const u = [q[10], q[12], q[14]].map((s) => s * image.width);
      const v = [q[11], q[13], q[15]].map((t) => (1 - t) * image.height);
      const det = (u[1] - u[0]) * (v[2] - v[0]) - (u[2] - u[0]) * (v[1] - v[0]);
      if (Math.abs(det) < 1e-9) continue;
      // x = A u + C v + E through the three corners, and the same for y.
      const solve = (p) => {
        const A = ((p[1] - p[0]) * (v[2] - v[0]) - (p[2] - p[0]) * (v[1] - v[0])) / det;
        const C = ((u[1] - u[0]) * (p[2] - p[0]) - (u[2] - u[0]) * (p[1] - p[0])) / det;
        return [A, C, p[0] - A * u[0] - C * v[0]];
      };
      const [a1, c1, e1] = solve(px);
      const [b1, d1, f1] = solve(py);
      ctx.save();
      ctx.clip();
      ctx.setTransform(a1, b1, c1, d1, e1, f1);
      const white = r === 1 && g === 1 && b === 1;
      ctx.drawImage(white ? image : tintedPicture(name, r, g, b), 0, 0);
      ctx.restore();
    }
    ctx.globalAlpha = 1;
  }

  function resultOf(hand) {
    return page.results && page.results.hands.find((e) => e.hand === hand);
  }

  function endingText(e) {
    if (!e) return "";
    if (e.ending === "drawn") return "流局";
    if (!e.wins.length) return e.ending === "none" ? "" : e.ending;
    return e.wins.map((w) => "p" + w.winner + (w.from === null ? " 自摸" : " ← p" + w.from) +
      (w.tai === null ? "" : " " + w.tai + " 台")).join(", ");
  }

  function showBanner() {
    const banner = $("banner");
    const e = frame && frame.round < frame.hands ? resultOf(frame.hand) : null;
    // Shown once the position has read the hand's end line.
    if (e && e.wins.length + (e.ending === "drawn" ? 1 : 0) > 0 && frame.line >= e.last) {
      const lines = ["第 " + e.hand + " 局 " + e.wind];
      if (e.ending === "drawn") lines.push("流局");
      for (const w of e.wins) lines.push(endingText({ wins: [w], ending: e.ending }) + (w.text ? "  " + w.text : ""));
      banner.textContent = lines.join("\n");
      banner.hidden = false;
    } else {
      banner.hidden = true;
    }
  }

  function showStandings() {
    const box = $("standings");
    if (!ended || !page.results) {
      box.hidden = true;
      return;
    }
    const rows = page.results.standings.map((s) =>
      "<tr><td>" + s.rank + "</td><td>p" + s.seat + "</td><td>" + s.score + "</td><td>" + s.wins +
      "</td><td>" + s.selfDrawn + "</td><td>" + s.dealtIn + "</td></tr>").join("");
    box.innerHTML = "<table><tr><th>#</th><th>Seat</th><th>Score</th><th>Wins</th><th>Self-drawn</th><th>Dealt in</th></tr>" +
      rows + "</table>";
    box.hidden = false;
  }

  // How the position was reached decides the fragment that reaches it again: a step of
  // playback by the line it read, a turn jump by hand and turn, a hand jump by the hand.
  let reached = "step";
  // A second engine, in a module of its own, jumps to each candidate as a new page
  // would; the first that shows the same frame is the position's address. A line read
  // by two steps, or a turn jump that lands elsewhere than the steps did, is passed over.
  let checker = null;
  function fragmentOf(f, text) {
    const candidates = [];
    const byTurn = f.turn > 0 ? "#hand=" + f.hand + "&turn=" + f.turn : null;
    const byHand = "#hand=" + f.hand;
    if (reached === "step" && f.line > 0) candidates.push("#line=" + f.line);
    if (reached !== "hand" && byTurn) candidates.push(byTurn);
    candidates.push(byHand);
    if (reached === "hand" && byTurn) candidates.push(byTurn);
    if (reached !== "step" && f.line > 0) candidates.push("#line=" + f.line);
    if (!checker) return candidates[0];
    // The turn box's range aside: a hand entered by stepping keeps the last one's.
    const shown = (t) => t.replace(/"turns":[0-9]+,/, "");
    // Its jumps land where they would from a fresh start: it is opened only once.
    for (const fragment of candidates) {
      if (openFragment(fragment, checker) && shown(checker.frame()) === shown(text)) return fragment;
    }
    // A move that did not move keeps the address that reached the position.
    const last = page.previous;
    if (page.fragment && last && last.hand === f.hand && last.turn === f.turn && last.line === f.line &&
        last.round === f.round) {
      return page.fragment;
    }
    return candidates[0];
  }
  // The way each move (web::Move) reaches its position.
  const moveKinds = ["step", "step", "turn", "turn", "hand", "hand", "step", "step"];

  // How long the last move took to show, and when the first frame was drawn (from the
  // start of the page's loading), in milliseconds: the speed goals read them.
  let moveStart = 0;
  function show() {
    const text = api.frame();
    frame = JSON.parse(text);
    page.frame = frame;
    page.frameText = text;
    for (let i = 0; i < 6; ++i) $("label" + (i + 1)).textContent = frame.labels[i];
    $("handBox").value = String(frame.hand);
    $("turnBox").value = String(frame.turn);
    $("turnBox").max = String(Math.max(frame.turns - 1, 0));
    draw();
    const list = $("handList");
    for (const li of list.children) li.classList.toggle("current", Number(li.dataset.hand) === frame.hand);
    showBanner();
    showStandings();
    page.fragment = fragmentOf(frame, text);
    page.previous = frame;
    history.replaceState(null, "", page.fragment);
    if (page.firstFrameMs === undefined) page.firstFrameMs = performance.now();
    if (moveStart) page.moveMs = performance.now() - moveStart;
    moveStart = 0;
  }

  function pause() {
    if (playing !== null) {
      clearInterval(playing);
      playing = null;
      $("button1").textContent = "Start";
    }
  }

  function interval() {
    const s = Math.min(10, Math.max(0.1, Number($("interval").value) || 1));
    return Math.round(s * 1000);
  }

  function step() {
    reached = "step";
    if (!api.move(0)) {
      ended = true;
      pause();
    } else {
      ended = false;
    }
    show();
  }

  function toggle() {
    if (playing !== null) {
      pause();
      return;
    }
    if (ended) return;
    playing = setInterval(step, interval());
    $("button1").textContent = "Pause";
  }

  function navigate(what) {
    pause();
    if (what === 0) {
      step();
      return;
    }
    api.move(what);
    reached = moveKinds[what];
    ended = false;
    show();
  }

  function speed(delta) {
    const box = $("interval");
    const s = Math.min(10, Math.max(0.1, Math.round((Number(box.value) + delta) * 10) / 10));
    box.value = s.toFixed(1);
    if (playing !== null) {
      clearInterval(playing);
      playing = setInterval(step, interval());
    }
  }

  // "#hand=3&turn=5" or "#line=120"; false when the fragment names no position.
  function openFragment(hash, engine) {
    const text = hash.replace(/^#/, "");
    if (!text) return null;
    const params = new URLSearchParams(text);
    const whole = (v) => (/^[1-9][0-9]{0,15}$/.test(v || "") ? Number(v) : NaN);
    if (params.has("line") && !params.has("hand") && !params.has("turn")) {
      const line = whole(params.get("line"));
      if (!engine) reached = "step";
      return line > 0 && (engine || api).line(line) === 1;
    }
    if (params.has("hand") && !params.has("line")) {
      const hand = whole(params.get("hand"));
      const turn = params.has("turn") ? whole(params.get("turn")) : 0;
      if (!engine) reached = turn > 0 ? "turn" : "hand";
      return hand > 0 && turn >= 0 && (engine || api).handTurn(hand, turn) === 1;
    }
    return false;
  }

  function start() {
    const s = data.start || {};
    reached = s.hand ? (s.turn ? "turn" : "hand") : "step";
    if (s.line) return api.line(s.line) === 1;
    if (s.hand) return api.handTurn(s.hand, s.turn || 0) === 1;
    api.move(0);  // the first step, as the window shows it
    return true;
  }

  function goTo(hash) {
    pause();
    ended = false;
    const found = openFragment(hash);
    if (found === false) {
      api.reload();
      start();
      showNotice("This game has no position " + hash + "; it opens at the start.");
    } else if (found === null) {
      start();
    }
    show();
  }

  function buildHandList() {
    const list = $("handList");
    list.textContent = "";
    for (const e of page.results.hands) {
      const li = document.createElement("li");
      li.dataset.hand = String(e.hand);
      li.value = e.hand;
      li.textContent = e.wind + "  " + (endingText(e) || "—");
      li.addEventListener("click", () => {
        pause();
        api.handTurn(e.hand, 0);
        reached = "hand";
        ended = false;
        show();
      });
      list.appendChild(li);
    }
  }

  // The score chart: each seat's score after each hand, drawn as SVG.
  function buildChart() {
    const hands = page.results.hands.filter((e) => e.scores);
    const box = $("chart");
    if (!hands.length) {
      box.textContent = "No scores in this log.";
      return;
    }
    const W = 584, H = 220, L = 50, R = 10, T = 10, B = 24;
    const all = hands.flatMap((e) => e.scores);
    let lo = Math.min(...all), hi = Math.max(...all);
    if (lo === hi) { lo -= 1; hi += 1; }
    const x = (i) => L + (hands.length === 1 ? 0 : (i * (W - L - R)) / (hands.length - 1));
    const y = (v) => T + ((hi - v) * (H - T - B)) / (hi - lo);
    const colours = ["#c0392b", "#2471a3", "#1e8449", "#7d3c98"];
    const ns = "http://www.w3.org/2000/svg";
    const svg = document.createElementNS(ns, "svg");
    svg.setAttribute("width", W);
    svg.setAttribute("height", H);
    svg.setAttribute("viewBox", "0 0 " + W + " " + H);
    const add = (tag, attrs, text) => {
      const el = document.createElementNS(ns, tag);
      for (const k in attrs) el.setAttribute(k, attrs[k]);
      if (text !== undefined) el.textContent = text;
      svg.appendChild(el);
      return el;
    };
    add("line", { x1: L, y1: y(lo), x2: W - R, y2: y(lo), stroke: "#888" });
    add("line", { x1: L, y1: T, x2: L, y2: H - B, stroke: "#888" });
    add("text", { x: L - 4, y: y(hi) + 4, "text-anchor": "end", "font-size": 10 }, String(hi));
    add("text", { x: L - 4, y: y(lo), "text-anchor": "end", "font-size": 10 }, String(lo));
    const every = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000].find((n) => hands.length / n <= 20) || 1000;
    hands.forEach((e, i) => {
      if (e.hand % every === 0 || i === 0) {
        add("text", { x: x(i), y: H - 8, "text-anchor": "middle", "font-size": 10 }, String(e.hand));
      }
    });
    for (let seat = 0; seat < 4; ++seat) {
      const points = hands.map((e, i) => x(i).toFixed(1) + "," + y(e.scores[seat]).toFixed(1)).join(" ");
      add("polyline", { points: points, fill: "none", stroke: colours[seat], "stroke-width": 1.5 });
      add("text", { x: W - R - 40 * (4 - seat), y: T + 10, fill: colours[seat], "font-size": 11 }, "p" + seat);
    }
    box.textContent = "";
    box.appendChild(svg);
  }

  function onKey(event) {
    moveStart = performance.now();
    if (event.target instanceof HTMLInputElement && event.key !== "PageUp" && event.key !== "PageDown") return;
    const k = event.key;
    let done = true;
    if (k === " ") toggle();
    else if (k === "ArrowRight") navigate(event.shiftKey ? 2 : 0);
    else if (k === "ArrowLeft") navigate(event.shiftKey ? 3 : 1);
    else if (k === "PageDown" || k === "]") navigate(4);
    else if (k === "PageUp" || k === "[") navigate(5);
    else if (k === "Home") navigate(6);
    else if (k === "End") navigate(7);
    else if (k === "+" || k === "=") speed(-0.1);
    else if (k === "-") speed(0.1);
    else done = false;
    if (done) event.preventDefault();
  }

  function attachControls() {
    document.addEventListener("keydown", onKey);
    $("button1").addEventListener("click", toggle);
    $("handBox").addEventListener("change", () => {
      pause();
      const hand = Number($("handBox").value);
      if (Number.isInteger(hand) && api.handTurn(hand, 0) === 1) ended = false;
      reached = "hand";
      show();
    });
    $("turnBox").addEventListener("change", () => {
      pause();
      const turn = Number($("turnBox").value);
      if (Number.isInteger(turn) && turn > 0 && api.handTurn(frame.hand, turn) === 1) reached = "turn";
      ended = false;
      show();
    });
    $("interval").addEventListener("change", () => speed(0));
    // Touch: a tap steps, a swipe across goes to the next or the previous hand.
    let touch = null;
    const table = $("table");
    table.addEventListener("touchstart", (e) => {
      const t = e.changedTouches[0];
      touch = { x: t.clientX, y: t.clientY };
    }, { passive: true });
    table.addEventListener("touchend", (e) => {
      if (!touch) return;
      const t = e.changedTouches[0];
      const end = t ? { x: t.clientX, y: t.clientY } : touch;
      const dx = end.x - touch.x, dy = end.y - touch.y;
      touch = null;
      if (Math.abs(dx) > 40 && Math.abs(dx) > Math.abs(dy)) navigate(dx < 0 ? 4 : 5);
      else if (Math.abs(dx) < 10 && Math.abs(dy) < 10) navigate(0);
      e.preventDefault();
    });
    window.addEventListener("hashchange", () => {
      if (location.hash !== page.fragment) goTo(location.hash);
    });
    window.addEventListener("resize", draw);
  }

  async function main() {
    const names = Object.keys(data.pictures);
    await Promise.all(names.map(async (name) => {
      pictures.set(name, await createImageBitmap(new Blob([bytesOf(data.pictures[name])], { type: "image/png" })));
    }));
    let log = bytesOf(data.log);
    if (data.compressed) log = await inflate(log);
    const path = "/" + data.logName;
    const engine = async () => {
      const module = await MahjongModule();
      module.FS.writeFile(path, log);
      const openLog = module.cwrap("mj_open", "string", ["string"]);
      const startScores = module.cwrap("mj_start_scores", null, ["number", "number", "number", "number"]);
      // Some hands of a longer game start from the scores the whole game holds there.
      const open = (file) => {
        const problem = openLog(file);
        if (!problem && data.startScores) startScores(...data.startScores);
        return problem;
      };
      return {
        open: () => open(path),
        move: module.cwrap("mj_move", "number", ["number"]),
        handTurn: module.cwrap("mj_hand_turn", "number", ["number", "number"]),
        line: module.cwrap("mj_line", "number", ["number"]),
        frame: module.cwrap("mj_frame", "string", []),
        results: module.cwrap("mj_results", "string", []),
        reload: () => open(path),
      };
    };
    api = await engine();
    const problem = api.open();
    if (problem) {
      page.error = problem;
      showNotice(problem);
      return;
    }
    checker = await engine();
    checker.open();
    page.results = JSON.parse(api.results());
    buildHandList();
    buildChart();
    attachControls();
    goTo(location.hash);
    page.ready = true;
  }

  main().catch((e) => {
    page.error = String(e && e.stack || e);
    showNotice("The page cannot replay this game: " + e);
  });
})();

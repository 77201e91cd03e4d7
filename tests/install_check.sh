#!/usr/bin/env bash
# Checks the installed program and the Debian package as a user gets them.
#   install_check.sh install BUILD_DIR WORK   install BUILD_DIR into WORK/prefix and check it
#   install_check.sh package BUILD_DIR WORK [DEB]
#                                             build the package with cpack into WORK (or
#                                             take DEB), check its control data and
#                                             contents, unpack it into WORK/root and check
#                                             the unpacked program
# The installed program is run from another folder, with an empty HOME and without
# LD_LIBRARY_PATH, so that it has only its own location to find its modules and pictures.
set -uo pipefail

mode=${1:?mode: install or package}
build=$(cd "${2:?build folder}" && pwd)
work=${3:?work folder}
deb=${4:-}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "install_check: $tool is missing; scripts/setup installs it" >&2; exit 1; }
  done
}

# The project's version, as CMake knows it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "install_check: no project version in $build/CMakeCache.txt" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/elsewhere" "$work/home"

# Every file an installation holds, relative to its prefix.
expected_files() {
  local name size
  echo bin/mahjong-replay
  echo lib/mahjong-replay/libmahjong_window.so
  [ -e "$build/bin/libmahjong_pictures.so" ] && echo lib/mahjong-replay/libmahjong_pictures.so
  for name in "$build"/assets/texture/*.png; do echo "share/mahjong-replay/texture/${name##*/}"; done
  for name in "$source_dir"/assets/logs/*.csv; do echo "share/mahjong-replay/logs/${name##*/}"; done
  echo share/applications/mahjong-replay.desktop
  echo share/icons/hicolor/scalable/apps/mahjong-replay.svg
  for size in 16 22 24 32 48 64 128 256; do echo "share/icons/hicolor/${size}x${size}/apps/mahjong-replay.png"; done
  echo share/metainfo/org.mahjong_replay.viewer.metainfo.xml
  echo share/man/man1/mahjong-replay.1.gz
  echo share/doc/mahjong-replay/README.md
  echo share/doc/mahjong-replay/LICENSE
  echo share/doc/mahjong-replay/copyright
  [ -e "$source_dir/docs/log-format.md" ] && echo share/doc/mahjong-replay/log-format.md
  return 0
}

# The files of an installation under PREFIX: every expected one there, the pictures all 52.
check_files() {
  local prefix=$1 file
  while read -r file; do
    [ -f "$prefix/$file" ] || fail "$prefix/$file is missing"
  done < <(expected_files)
  local pictures
  pictures=$(find "$prefix/share/mahjong-replay/texture" -name '*.png' 2>/dev/null | wc -l)
  [ "$pictures" -eq 52 ] || fail "$prefix/share/mahjong-replay/texture holds $pictures pictures, not 52"
  [ -x "$prefix/bin/mahjong-replay" ] || fail "$prefix/bin/mahjong-replay is not executable"
  local size description
  for size in 16 22 24 32 48 64 128 256; do
    description=$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/mahjong-replay.png")
    case "$description" in
      "PNG image data, $size x $size,"*) ;;
      *) fail "the ${size}x${size} icon is $description" ;;
    esac
  done
}

# Runs the program under PREFIX from another folder with an empty HOME, started the way
# WAY names: by its path, by its name through PATH (as the menu entry starts it), or
# through a symbolic link in yet another folder.
run_as() {
  local prefix=$1 way=$2
  shift 2
  local program
  case "$way" in
    path) program="$prefix/bin/mahjong-replay" ;;
    name) program=mahjong-replay ;;
    link)
      mkdir -p "$work/links"
      ln -sfn "$prefix/bin/mahjong-replay" "$work/links/mahjong-replay"
      program="$work/links/mahjong-replay"
      ;;
  esac
  (cd "$work/elsewhere" && env -u LD_LIBRARY_PATH HOME="$work/home" XDG_CONFIG_HOME= \
    PATH="$prefix/bin:/usr/bin:/bin" "$program" "$@")
}
run_installed() {
  local prefix=$1
  shift
  run_as "$prefix" path "$@"
}

# The installed program's modes, each against the same mode of the program in the build.
check_program() {
  local prefix=$1 log="$1/share/mahjong-replay/logs/test2.csv" out status way
  out=$(run_installed "$prefix" --version)
  [ "$out" = "mahjong-replay $version" ] || fail "--version printed '$out', not 'mahjong-replay $version'"

  run_installed "$prefix" --summary "$log" >"$work/summary.txt" 2>"$work/summary.err"
  status=$?
  [ $status -eq 0 ] || fail "--summary of $log: status $status: $(cat "$work/summary.err")"
  "$build/bin/mahjong-replay" --summary "$source_dir/assets/logs/test2.csv" >"$work/summary.build.txt" 2>/dev/null
  [ -s "$work/summary.txt" ] && cmp -s "$work/summary.txt" "$work/summary.build.txt" ||
    fail "--summary of the installed test2.csv differs from the build's"

  for way in path name link; do
    # The pictures can only come from the installed share/mahjong-replay/texture/.
    run_as "$prefix" $way --render "picture-$way.png" "$log" 2>"$work/render-$way.err"
    status=$?
    [ $status -eq 0 ] || fail "started by $way, --render of $log: status $status: $(cat "$work/render-$way.err")"
    case "$(file -b "$work/elsewhere/picture-$way.png" 2>&1)" in
      "PNG image data, 584 x 563,"*) ;;
      *) fail "started by $way, --render wrote no 584x563 picture: $(file -b "$work/elsewhere/picture-$way.png" 2>&1)" ;;
    esac
    grep -q 'cannot find' "$work/render-$way.err" && fail "started by $way, --render: $(cat "$work/render-$way.err")"

    # Without a display the window module, once loaded, says there is none.
    (unset DISPLAY WAYLAND_DISPLAY; run_as "$prefix" $way "$log" </dev/null >/dev/null 2>"$work/window-$way.err")
    grep -q 'no display to open the window on' "$work/window-$way.err" ||
      fail "started by $way, the window module was not found: $(cat "$work/window-$way.err")"
  done

  [ -z "$(ls -A "$work/home")" ] || fail "the program wrote into HOME: $(ls -A "$work/home")"
}

# The desktop entry, the metainfo and the man page, validated, and the man page against
# --help: every option --help names is in it.
check_documents() {
  local prefix=$1 out
  out=$(desktop-file-validate "$prefix/share/applications/mahjong-replay.desktop" 2>&1) || fail "desktop entry: $out"
  grep -qx 'Exec=mahjong-replay %f' "$prefix/share/applications/mahjong-replay.desktop" ||
    fail "the desktop entry does not start 'mahjong-replay %f'"
  out=$(appstreamcli validate --no-net "$prefix/share/metainfo/org.mahjong_replay.viewer.metainfo.xml" 2>&1) ||
    fail "metainfo: $out"
  grep -q "<release version=\"$version\"" "$prefix/share/metainfo/org.mahjong_replay.viewer.metainfo.xml" ||
    fail "the metainfo's release is not version $version"
  local page="$prefix/share/man/man1/mahjong-replay.1.gz"
  gzip -t "$page" 2>/dev/null || fail "$page is not gzip data"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err" || fail "man: status $?"
  [ -s "$work/man.err" ] && fail "man --warnings: $(cat "$work/man.err")"
  # --help prints its source's text as written: quotes, backslashes, ';' and '[' too.
  awk '/^#/ { next } /^= / { in_help = !/\(man page only\)$/; next } in_help' \
    "$source_dir/packaging/usage.txt" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$work/help.expected"
  run_installed "$prefix" --help >"$work/help.txt"
  cmp -s "$work/help.txt" "$work/help.expected" ||
    fail "--help differs from packaging/usage.txt: $(diff "$work/help.expected" "$work/help.txt" | head -5)"
  local option
  for option in $(run_installed "$prefix" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
    grep -q -- "$option" "$work/man.txt" || fail "the man page does not name $option"
  done
}

# The Python module, when the build made one: in MODULE_DIR under PREFIX, and Debian's
# python3 imports it from there and replays the sample game with it.
check_python() {
  local prefix=$1 dir=$2
  compgen -G "$build/python/mahjong_replay*.so" >/dev/null || return 0
  compgen -G "$prefix/$dir/mahjong_replay*.so" >/dev/null || { fail "no Python module in $prefix/$dir"; return; }
  local out
  out=$(cd "$work/elsewhere" && env -i HOME="$work/home" PYTHONPATH="$prefix/$dir" /usr/bin/python3 -c "
import mahjong_replay
log = mahjong_replay.open('$prefix/share/mahjong-replay/logs/test2.csv')
print(len(log.hands), sum(1 for _ in log.positions()))" 2>&1) || fail "the Python module: $out"
  [ "$out" = "6 528" ] || fail "the Python module read the sample game as: $out"
}

case "$mode" in
  install)
    need_tools cmake file desktop-file-validate appstreamcli man gzip
    # Installed, then moved: nothing may depend on the folder it was installed into.
    cmake --install "$build" --prefix "$work/installed" >"$work/install.log" 2>&1 ||
      { cat "$work/install.log" >&2; exit 1; }
    prefix="$work/moved"
    mv "$work/installed" "$prefix"
    check_files "$prefix"
    check_program "$prefix"
    check_documents "$prefix"
    check_python "$prefix" "lib/python3.11/site-packages"
    ;;
  package)
    need_tools cpack dpkg-deb dpkg dpkg-shlibdeps file desktop-file-validate appstreamcli man gzip
    if [ -z "$deb" ]; then
      (cd "$build" && cpack -G DEB -B "$work/cpack") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; exit 1; }
      deb=$(ls "$work"/cpack/mahjong-replay_*.deb 2>/dev/null | head -n 1)
      [ -n "$deb" ] || { echo "install_check: cpack made no mahjong-replay_*.deb" >&2; cat "$work/cpack.log" >&2; exit 1; }
    fi
    [ "$(basename "$deb")" = "mahjong-replay_${version}_$(dpkg --print-architecture).deb" ] ||
      fail "the package is called $(basename "$deb")"

    info=$(dpkg-deb -I "$deb") || { echo "install_check: dpkg-deb -I $deb failed" >&2; exit 1; }
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = mahjong-replay ] || fail "Package: $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
    [ "$(field Section)" = games ] || fail "Section: $(field Section)"
    [ -n "$(field Maintainer)" ] || fail "no Maintainer"
    [ -n "$(field Description)" ] || fail "no Description"
    depends=$(field Depends)
    # The fonts, and what dpkg-shlibdeps finds (the C library, Qt for the window, EGL).
    for package in fonts-wqy-microhei fonts-crosextra-carlito fonts-crosextra-caladea fontconfig \
                   libc6 libqt6widgets6 libegl1; do
      printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" ||
        fail "Depends does not name $package: $depends"
    done

    # Every file under /usr, nothing from the build folder.
    dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents.txt"
    grep -v '^\./usr/\|^\./$' "$work/contents.txt" >"$work/outside.txt" && fail "files outside /usr: $(cat "$work/outside.txt")"
    while read -r file; do
      grep -qx "\./usr/$file" "$work/contents.txt" || fail "the package holds no /usr/$file"
    done < <(expected_files)
    grep -q "$build" <(dpkg-deb --fsys-tarfile "$deb" | tar -xO --wildcards './usr/bin/*' 2>/dev/null | strings) &&
      fail "the program names the build folder $build"

    root="$work/root"
    dpkg -x "$deb" "$root" || { echo "install_check: dpkg -x $deb failed" >&2; exit 1; }
    check_files "$root/usr"
    check_program "$root/usr"
    check_documents "$root/usr"
    check_python "$root/usr" "lib/python3/dist-packages"
    ;;
  *)
    echo "install_check: no mode '$mode'; the modes are install and package" >&2
    exit 2
    ;;
esac

if [ $failures -gt 0 ]; then
  echo "install_check: $failures failures" >&2
  exit 1
fi
echo "install_check: $mode: all checks passed"

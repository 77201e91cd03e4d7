<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>AuditMarks</name>
    <message>
        <source>Next Fin&amp;ding</source>
        <translation>下一項發現(&amp;D)</translation>
    </message>
    <message>
        <source>The next record that the rules audit reports</source>
        <translation>規則稽核回報的下一筆記錄</translation>
    </message>
    <message>
        <source>Previous F&amp;inding</source>
        <translation>上一項發現(&amp;I)</translation>
    </message>
    <message>
        <source>The previous record that the rules audit reports</source>
        <translation>規則稽核回報的上一筆記錄</translation>
    </message>
    <message numerus="yes">
        <source>%n audit finding(s); the first, line %1: %2</source>
        <translation>
            <numerusform>%n 項稽核發現；第一項在第 %1 行：%2</numerusform>
        </translation>
    </message>
    <message>
        <source>The rules audit is still running</source>
        <translation>規則稽核仍在執行中</translation>
    </message>
    <message>
        <source>The rules audit found nothing</source>
        <translation>規則稽核沒有發現問題</translation>
    </message>
    <message>
        <source>The rules audit could not read the log again: %1</source>
        <translation>規則稽核無法再次讀取記錄檔：%1</translation>
    </message>
    <message>
        <source>Finding %1 of %2, line %3: %4</source>
        <translation>第 %1 項發現（共 %2 項），第 %3 行：%4</translation>
    </message>
</context>
<context>
    <name>EfficiencyDock</name>
    <message>
        <source>a best discard</source>
        <translation>最佳打法</translation>
    </message>
    <message numerus="yes">
        <source>%n tile(s) fewer accepted</source>
        <translation>
            <numerusform>進張少 %n 張</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>shanten %n higher</source>
        <translation>
            <numerusform>向聽數多 %n</numerusform>
        </translation>
    </message>
    <message>
        <source>a complete hand let go</source>
        <translation>放棄了已完成的胡牌</translation>
    </message>
    <message>
        <source>Efficiency</source>
        <translation>牌效</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>牌</translation>
    </message>
    <message>
        <source>Shanten</source>
        <translation>向聽</translation>
    </message>
    <message>
        <source>Accepted</source>
        <translation>進張數</translation>
    </message>
    <message>
        <source>Accepted tiles</source>
        <translation>進張</translation>
    </message>
    <message>
        <source>No decision at this step</source>
        <translation>此步沒有要打的牌</translation>
    </message>
    <message>
        <source>p%1, line %2: not scored: %3</source>
        <translation>p%1，第 %2 行：未評分：%3</translation>
    </message>
    <message>
        <source>p%1, line %2: shanten %3</source>
        <translation>p%1，第 %2 行：向聽 %3</translation>
    </message>
    <message>
        <source>; discarded %1: %2</source>
        <translation>；打出 %1：%2</translation>
    </message>
    <message>
        <source>%1, the log&apos;s discard</source>
        <translation>%1，記錄中打出的牌</translation>
    </message>
</context>
<context>
    <name>HandList</name>
    <message>
        <source>Win</source>
        <translation>胡牌</translation>
    </message>
    <message>
        <source>Self-drawn</source>
        <translation>自摸</translation>
    </message>
    <message>
        <source>Double win</source>
        <translation>一炮雙響</translation>
    </message>
    <message>
        <source>Drawn (流局)</source>
        <translation>流局</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>不明</translation>
    </message>
    <message>
        <source>Cut off</source>
        <translation>中斷</translation>
    </message>
    <message>
        <source>Hands</source>
        <translation>各局</translation>
    </message>
    <message>
        <source>Hand</source>
        <translation>局</translation>
    </message>
    <message>
        <source>Wind</source>
        <translation>風</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>結果</translation>
    </message>
    <message>
        <source>Winner</source>
        <translation>胡牌者</translation>
    </message>
    <message>
        <source>Tai</source>
        <translation>台</translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <source>&amp;Language</source>
        <translation>語言(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;System</source>
        <translation>系統(&amp;S)</translation>
    </message>
    <message>
        <source>The desktop&apos;s language: Chinese for a Chinese locale, English for any other</source>
        <translation>桌面的語言：中文地區設定用中文，其他一律用英文</translation>
    </message>
    <message>
        <source>Show the window in English</source>
        <translation>以英文顯示視窗</translation>
    </message>
    <message>
        <source>Show the window in Traditional Chinese</source>
        <translation>以繁體中文顯示視窗</translation>
    </message>
</context>
<context>
    <name>LogFeed</name>
    <message>
        <source>%1 has been rewritten since it was read</source>
        <translation>%1 在讀取後已被改寫</translation>
    </message>
    <message>
        <source>%1 has been cut shorter since it was read</source>
        <translation>%1 在讀取後已被截短</translation>
    </message>
    <message>
        <source>%1 has been replaced by another file since it was read</source>
        <translation>%1 在讀取後已被另一個檔案取代</translation>
    </message>
    <message>
        <source>%1 has been deleted since it was read</source>
        <translation>%1 在讀取後已被刪除</translation>
    </message>
    <message>
        <source>%1 has changed since it was read</source>
        <translation>%1 在讀取後已有變更</translation>
    </message>
    <message>
        <source>; File &gt; Reload (F5) reads it again</source>
        <translation>；檔案 &gt; 重新載入 (F5) 會再讀一次</translation>
    </message>
</context>
<context>
    <name>MyForm</name>
    <message>
        <source>Space</source>
        <translation>空白鍵</translation>
    </message>
    <message>
        <source>play or pause (not while a number is being typed)</source>
        <translation>播放或暫停（正在輸入數字時除外）</translation>
    </message>
    <message>
        <source>Right / Left</source>
        <translation>右 / 左</translation>
    </message>
    <message>
        <source>one step forward / back</source>
        <translation>前進 / 後退一步</translation>
    </message>
    <message>
        <source>Shift+Right / Shift+Left</source>
        <translation>Shift+右 / Shift+左</translation>
    </message>
    <message>
        <source>one turn forward / back</source>
        <translation>前進 / 後退一手</translation>
    </message>
    <message>
        <source>Page Down or ] / Page Up or [</source>
        <translation>Page Down 或 ] / Page Up 或 [</translation>
    </message>
    <message>
        <source>next / previous hand</source>
        <translation>下一局 / 上一局</translation>
    </message>
    <message>
        <source>Home / End</source>
        <translation>Home / End</translation>
    </message>
    <message>
        <source>start / end of the hand</source>
        <translation>本局開頭 / 結尾</translation>
    </message>
    <message>
        <source>+ / -</source>
        <translation>+ / -</translation>
    </message>
    <message>
        <source>faster / slower (the step interval by 0.1 s)</source>
        <translation>加快 / 放慢（步進間隔增減 0.1 秒）</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>go to a line of the log</source>
        <translation>跳到記錄檔的某一行</translation>
    </message>
    <message>
        <source>F8 / Shift+F8</source>
        <translation>F8 / Shift+F8</translation>
    </message>
    <message>
        <source>next / previous record the rules audit reports</source>
        <translation>規則稽核回報的下一筆 / 上一筆記錄</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>open a log</source>
        <translation>開啟記錄檔</translation>
    </message>
    <message>
        <source>Ctrl+E / Ctrl+C</source>
        <translation>Ctrl+E / Ctrl+C</translation>
    </message>
    <message>
        <source>export the position as a picture / copy it to the clipboard</source>
        <translation>將局面匯出為圖片 / 複製到剪貼簿</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>F11</source>
        <translation>F11</translation>
    </message>
    <message>
        <source>full screen</source>
        <translation>全螢幕</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>this list</source>
        <translation>本清單</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>quit</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>Up / Down</source>
        <translation>上 / 下</translation>
    </message>
    <message>
        <source>in a hand, turn or interval box: its next / previous value</source>
        <translation>在局、手或間隔欄中：下一個 / 上一個值</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>Seconds between steps while playing, 0.1 to 10 (+ faster, - slower)</source>
        <translation>播放時每步的間隔秒數，0.1 到 10（+ 加快，- 放慢）</translation>
    </message>
    <message>
        <source>The hand to go to, while paused (Page Up / Page Down, [ / ])</source>
        <translation>暫停時要跳到的局（Page Up / Page Down，[ / ]）</translation>
    </message>
    <message>
        <source>The turn of this hand to replay to, while paused (Shift+Left / Shift+Right)</source>
        <translation>暫停時本局要重播到的手（Shift+左 / Shift+右）</translation>
    </message>
    <message>
        <source>Line %1 of %2 is in no hand.</source>
        <translation>%2 的第 %1 行不在任何一局中。</translation>
    </message>
    <message>
        <source>Open a game log</source>
        <translation>開啟牌局記錄檔</translation>
    </message>
    <message>
        <source>Game logs (*.csv);;All files (*)</source>
        <translation>牌局記錄檔 (*.csv);;所有檔案 (*)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>檔案(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>開啟(&amp;O)...</translation>
    </message>
    <message>
        <source>Open another game log</source>
        <translation>開啟另一個牌局記錄檔</translation>
    </message>
    <message>
        <source>Open Rece&amp;nt</source>
        <translation>最近開啟(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>重新載入(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Export Chart...</source>
        <translation>匯出圖表(&amp;E)...</translation>
    </message>
    <message>
        <source>Write the score chart as a PNG or SVG picture</source>
        <translation>將分數圖表存成 PNG 或 SVG 圖片</translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation>PNG 圖片 (*.png)</translation>
    </message>
    <message>
        <source>SVG picture (*.svg)</source>
        <translation>SVG 圖片 (*.svg)</translation>
    </message>
    <message>
        <source>Export the score chart</source>
        <translation>匯出分數圖表</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>結束(&amp;Q)</translation>
    </message>
    <message>
        <source>Close the viewer</source>
        <translation>關閉檢視器</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編輯(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>播放(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Play / Pause</source>
        <translation>播放 / 暫停(&amp;P)</translation>
    </message>
    <message>
        <source>Play or pause the replay</source>
        <translation>播放或暫停重播</translation>
    </message>
    <message>
        <source>Step &amp;Forward</source>
        <translation>前進一步(&amp;F)</translation>
    </message>
    <message>
        <source>One step forward</source>
        <translation>前進一步</translation>
    </message>
    <message>
        <source>Step &amp;Back</source>
        <translation>後退一步(&amp;B)</translation>
    </message>
    <message>
        <source>One step back</source>
        <translation>後退一步</translation>
    </message>
    <message>
        <source>&amp;Next Turn</source>
        <translation>下一手(&amp;N)</translation>
    </message>
    <message>
        <source>One turn forward</source>
        <translation>前進一手</translation>
    </message>
    <message>
        <source>P&amp;revious Turn</source>
        <translation>上一手(&amp;R)</translation>
    </message>
    <message>
        <source>One turn back</source>
        <translation>後退一手</translation>
    </message>
    <message>
        <source>Ne&amp;xt Hand</source>
        <translation>下一局(&amp;X)</translation>
    </message>
    <message>
        <source>The start of the next hand</source>
        <translation>下一局的開頭</translation>
    </message>
    <message>
        <source>Pre&amp;vious Hand</source>
        <translation>上一局(&amp;V)</translation>
    </message>
    <message>
        <source>The start of the previous hand</source>
        <translation>上一局的開頭</translation>
    </message>
    <message>
        <source>&amp;Start of Hand</source>
        <translation>本局開頭(&amp;S)</translation>
    </message>
    <message>
        <source>The first step of this hand</source>
        <translation>本局的第一步</translation>
    </message>
    <message>
        <source>&amp;End of Hand</source>
        <translation>本局結尾(&amp;E)</translation>
    </message>
    <message>
        <source>The last step of this hand</source>
        <translation>本局的最後一步</translation>
    </message>
    <message>
        <source>F&amp;aster</source>
        <translation>加快(&amp;A)</translation>
    </message>
    <message>
        <source>Step 0.1 s sooner</source>
        <translation>每步提早 0.1 秒</translation>
    </message>
    <message>
        <source>S&amp;lower</source>
        <translation>放慢(&amp;L)</translation>
    </message>
    <message>
        <source>Step 0.1 s later</source>
        <translation>每步延後 0.1 秒</translation>
    </message>
    <message>
        <source>&amp;Go to Line...</source>
        <translation>跳到行(&amp;G)...</translation>
    </message>
    <message>
        <source>The step that reads a line of the log</source>
        <translation>讀取記錄檔某一行的那一步</translation>
    </message>
    <message>
        <source>Go to Line</source>
        <translation>跳到行</translation>
    </message>
    <message>
        <source>Line of the log (as --check numbers it):</source>
        <translation>記錄檔的行號（與 --check 的編號相同）：</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a line number.</source>
        <translation>「%1」不是行號。</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>檢視(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Full Screen</source>
        <translation>全螢幕(&amp;F)</translation>
    </message>
    <message>
        <source>Fill the screen</source>
        <translation>填滿螢幕</translation>
    </message>
    <message>
        <source>&amp;Keep Table Proportions</source>
        <translation>保持牌桌比例(&amp;K)</translation>
    </message>
    <message>
        <source>Draw the table at its designed shape, centred</source>
        <translation>以設計的形狀置中繪製牌桌</translation>
    </message>
    <message>
        <source>&amp;Hand List</source>
        <translation>各局列表(&amp;H)</translation>
    </message>
    <message>
        <source>Show or hide the list of hands</source>
        <translation>顯示或隱藏各局列表</translation>
    </message>
    <message>
        <source>&amp;Score Chart</source>
        <translation>分數圖表(&amp;S)</translation>
    </message>
    <message>
        <source>Show or hide the running-score chart</source>
        <translation>顯示或隱藏累計分數圖表</translation>
    </message>
    <message>
        <source>Show &amp;All Results</source>
        <translation>顯示所有結果(&amp;A)</translation>
    </message>
    <message>
        <source>List every hand with its result, also those not played yet</source>
        <translation>列出每一局及其結果，包括尚未播放的</translation>
    </message>
    <message>
        <source>Show &amp;Waits</source>
        <translation>顯示聽牌(&amp;W)</translation>
    </message>
    <message>
        <source>Show beside each hand the tiles that would complete it</source>
        <translation>在每家手牌旁顯示能胡的牌</translation>
    </message>
    <message>
        <source>&amp;Unseen Tiles</source>
        <translation>未見牌(&amp;U)</translation>
    </message>
    <message>
        <source>Show or hide how many of each tile the bottom seat cannot see</source>
        <translation>顯示或隱藏下方座位看不到的各種牌張數</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>說明(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>按鍵(&amp;K)</translation>
    </message>
    <message>
        <source>The keys of the viewer</source>
        <translation>檢視器的按鍵</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>關於(&amp;A)</translation>
    </message>
    <message>
        <source>The viewer&apos;s version</source>
        <translation>檢視器的版本</translation>
    </message>
    <message>
        <source>Play or pause (Space)</source>
        <translation>播放或暫停（空白鍵）</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>按鍵</translation>
    </message>
    <message>
        <source>About MahJong</source>
        <translation>關於 MahJong</translation>
    </message>
    <message>
        <source>Replays a recorded game of four-player mahjong from its Big5 log.</source>
        <translation>從 Big5 記錄檔重播一場記錄下來的四人麻將牌局。</translation>
    </message>
    <message>
        <source>Score Chart</source>
        <translation>分數圖表</translation>
    </message>
    <message>
        <source>open the log again, at the same step</source>
        <translation>重新開啟記錄檔，回到同一步</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>重新載入</translation>
    </message>
    <message>
        <source>Following %1: waiting for the next hand</source>
        <translation>正在跟隨 %1：等待下一局</translation>
    </message>
    <message>
        <source>Open the log again and return to the same step</source>
        <translation>重新開啟記錄檔並回到同一步</translation>
    </message>
    <message>
        <source>F&amp;ollow</source>
        <translation>跟隨(&amp;O)</translation>
    </message>
    <message>
        <source>Keep the log open and take in the hands written to it</source>
        <translation>保持開啟記錄檔，並讀入之後寫進去的牌局</translation>
    </message>
    <message>
        <source>Statistics of a &amp;Folder...</source>
        <translation>資料夾統計(&amp;F)...</translation>
    </message>
    <message>
        <source>Each seat&apos;s figures over every log of a folder</source>
        <translation>資料夾中每個記錄檔的各家統計</translation>
    </message>
    <message>
        <source>Statistics of a folder</source>
        <translation>資料夾統計</translation>
    </message>
    <message>
        <source>Statisti&amp;cs</source>
        <translation>統計(&amp;C)</translation>
    </message>
    <message>
        <source>Show or hide each seat&apos;s figures over the hands the hand list shows</source>
        <translation>顯示或隱藏牌局列表所列各局的各家統計</translation>
    </message>
    <message>
        <source>Licence: GNU General Public License, version 2 or later (GPL-2.0-or-later), the code and the default pictures; it comes with no warranty.</source>
        <translation>授權：GNU 通用公共授權條款第 2 版或更新版本（GPL-2.0-or-later），程式碼與預設圖片皆同；不提供任何擔保。</translation>
    </message>
    <message>
        <source>Fonts: Carlito and Caladea, in place of Calibri and Cambria (SIL Open Font License 1.1); WenQuanYi Micro Hei for Chinese (Apache License 2.0, or GPL-3.0-or-later with the font exception). In use here: %1, %2.</source>
        <translation>字型：Carlito 與 Caladea，代替 Calibri 與 Cambria（SIL Open Font License 1.1）；中文用文泉驛微米黑 WenQuanYi Micro Hei（Apache License 2.0，或附字型例外的 GPL-3.0-or-later）。此處使用：%1、%2。</translation>
    </message>
    <message>
        <source>Tiles: the default pictures&apos; faces come from the &quot;Default&quot; mahjongg tileset of KDE by Raquel Ravanini (GPL-2.0-or-later). Pictures made from another KDE tileset are under its licence, in the .copyright file beside it.</source>
        <translation>牌面：預設圖片的牌面取自 KDE 麻將的 &quot;Default&quot; 牌組，作者 Raquel Ravanini（GPL-2.0-or-later）。由其他 KDE 牌組做成的圖片依該牌組的授權，見其旁的 .copyright 檔。</translation>
    </message>
    <message>
        <source>The table shows the default pictures.</source>
        <translation>牌桌顯示預設圖片。</translation>
    </message>
    <message>
        <source>The table shows the pictures of %1, under their own licence.</source>
        <translation>牌桌顯示 %1 的圖片，依其本身的授權。</translation>
    </message>
    <message>
        <source>Open a log...</source>
        <translation>開啟記錄檔...</translation>
    </message>
    <message>
        <source>Open a game log (Ctrl+O)</source>
        <translation>開啟牌局記錄檔（Ctrl+O）</translation>
    </message>
    <message>
        <source>Line of the log, %1 to %2 read so far (as --check numbers it):</source>
        <translation>記錄檔的行號，%1 至 %2（目前已讀到的；與 --check 的編號相同）：</translation>
    </message>
    <message>
        <source>Line of the log, %1 to %2 (as --check numbers it):</source>
        <translation>記錄檔的行號，%1 至 %2（與 --check 的編號相同）：</translation>
    </message>
    <message>
        <source>Show or hide the shanten and accepted tiles of each discard the seat to act could make</source>
        <translation>顯示或隱藏輪到的座位每種打法的向聽數與進張</translation>
    </message>
    <message>
        <source>F9 / Shift+F9</source>
        <translation>F9 / Shift+F9</translation>
    </message>
    <message>
        <source>next / previous discard the review finds costly</source>
        <translation>下一個 / 上一個檢討認為有損失的打牌</translation>
    </message>
    <message>
        <source>Efficie&amp;ncy</source>
        <translation>牌效(&amp;N)</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Look in:</source>
        <translation>搜尋位置：</translation>
    </message>
    <message>
        <source>File &amp;name:</source>
        <translation>檔案名稱(&amp;N)：</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>目錄：</translation>
    </message>
    <message>
        <source>Files of type:</source>
        <translation>檔案類型：</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>開啟(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>儲存(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Choose</source>
        <translation>選擇(&amp;C)</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>上一頁</translation>
    </message>
    <message>
        <source>Go back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>下一頁</translation>
    </message>
    <message>
        <source>Go forward</source>
        <translation>前進</translation>
    </message>
    <message>
        <source>Parent Directory</source>
        <translation>上層目錄</translation>
    </message>
    <message>
        <source>Go to the parent directory</source>
        <translation>移至上層目錄</translation>
    </message>
    <message>
        <source>Create New Folder</source>
        <translation>建立新資料夾</translation>
    </message>
    <message>
        <source>Create a New Folder</source>
        <translation>建立一個新資料夾</translation>
    </message>
    <message>
        <source>List View</source>
        <translation>清單檢視</translation>
    </message>
    <message>
        <source>Change to list view mode</source>
        <translation>切換成清單檢視模式</translation>
    </message>
    <message>
        <source>Detail View</source>
        <translation>詳細資料檢視</translation>
    </message>
    <message>
        <source>Change to detail view mode</source>
        <translation>切換成詳細資料檢視模式</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>重新命名(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>刪除(&amp;D)</translation>
    </message>
    <message>
        <source>Show &amp;hidden files</source>
        <translation>顯示隱藏檔案(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;New Folder</source>
        <translation>新增資料夾(&amp;N)</translation>
    </message>
</context>
<context>
    <name>QFileSystemModel</name>
    <message>
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Date Modified</source>
        <translation>修改日期</translation>
    </message>
    <message>
        <source>Type</source>
        <comment>All other platforms</comment>
        <translation>類型</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>RecordStatus</name>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>第 %1 行</translation>
    </message>
</context>
<context>
    <name>ResultBanner</name>
    <message>
        <source>%1 wins</source>
        <translation>%1 胡牌</translation>
    </message>
    <message>
        <source>%1 wins from %2</source>
        <translation>%1 胡牌，%2 放槍</translation>
    </message>
    <message>
        <source>%1 wins self-drawn (自摸)</source>
        <translation>%1 自摸</translation>
    </message>
    <message>
        <source>No win recorded</source>
        <translation>沒有胡牌記錄</translation>
    </message>
    <message>
        <source>Cut off: the log ends before this hand does</source>
        <translation>中斷：記錄檔在本局結束前就結束了</translation>
    </message>
</context>
<context>
    <name>ReviewMarks</name>
    <message>
        <source>The next discard that cost shanten or accepted tiles</source>
        <translation>下一個損失向聽或進張的打牌</translation>
    </message>
    <message>
        <source>The previous discard that cost shanten or accepted tiles</source>
        <translation>上一個損失向聽或進張的打牌</translation>
    </message>
    <message>
        <source>Losses &amp;Costliest First</source>
        <translation>失誤由重到輕(&amp;C)</translation>
    </message>
    <message>
        <source>Next Loss goes from the costliest loss to the cheapest, not in line order</source>
        <translation>下一個失誤依損失由重到輕，而非依行號</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>全部(&amp;A)</translation>
    </message>
    <message numerus="yes">
        <source>%n loss(es) in the review; the costliest, line %1</source>
        <translation>
            <numerusform>檢討中有 %n 個失誤；最重的在第 %1 行</numerusform>
        </translation>
    </message>
    <message>
        <source>The review is still running</source>
        <translation>檢討仍在進行</translation>
    </message>
    <message>
        <source>The review found no loss</source>
        <translation>檢討沒有找到失誤</translation>
    </message>
    <message>
        <source>Loss %1 of %2, line %3</source>
        <translation>失誤 %1 / %2，第 %3 行</translation>
    </message>
    <message>
        <source>Mark the losses of every seat</source>
        <translation>標出每個座位的失誤</translation>
    </message>
    <message>
        <source>Mark the losses of seat %1 only</source>
        <translation>只標出座位 %1 的失誤</translation>
    </message>
    <message>
        <source>Nex&amp;t Loss</source>
        <translation>下一個失誤(&amp;T)</translation>
    </message>
    <message>
        <source>Previo&amp;us Loss</source>
        <translation>上一個失誤(&amp;U)</translation>
    </message>
    <message>
        <source>Re&amp;view Seat</source>
        <translation>檢討座位(&amp;V)</translation>
    </message>
</context>
<context>
    <name>ScoreChart</name>
    <message>
        <source>Scores after each hand</source>
        <translation>每局後的分數</translation>
    </message>
    <message>
        <source>Hand</source>
        <translation>局</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>分數</translation>
    </message>
    <message>
        <source>current hand</source>
        <translation>目前這局</translation>
    </message>
    <message>
        <source>%1: the chart is written as PNG or SVG; name a file ending in .png or .svg</source>
        <translation>%1：圖表只能存成 PNG 或 SVG；請指定以 .png 或 .svg 結尾的檔名</translation>
    </message>
    <message>
        <source>%1: the picture could not be written</source>
        <translation>%1：無法寫入圖片</translation>
    </message>
</context>
<context>
    <name>StandingsPanel</name>
    <message>
        <source>Rank</source>
        <translation>名次</translation>
    </message>
    <message>
        <source>Seat</source>
        <translation>座位</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>分數</translation>
    </message>
    <message>
        <source>Wins</source>
        <translation>胡牌次數</translation>
    </message>
    <message>
        <source>Self-drawn</source>
        <translation>自摸</translation>
    </message>
    <message>
        <source>Dealt in</source>
        <translation>放槍</translation>
    </message>
</context>
<context>
    <name>StatsDock</name>
    <message>
        <source>Hands</source>
        <translation>各局</translation>
    </message>
    <message>
        <source>Wins</source>
        <translation>胡牌次數</translation>
    </message>
    <message>
        <source>Self-drawn</source>
        <translation>自摸</translation>
    </message>
    <message>
        <source>Win rate</source>
        <translation>胡牌率</translation>
    </message>
    <message>
        <source>Self-drawn rate</source>
        <translation>自摸率</translation>
    </message>
    <message>
        <source>Deal-ins</source>
        <translation>放槍次數</translation>
    </message>
    <message>
        <source>Deal-in rate</source>
        <translation>放槍率</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>聽牌</translation>
    </message>
    <message>
        <source>Ready rate</source>
        <translation>聽牌率</translation>
    </message>
    <message>
        <source>Tai per win</source>
        <translation>每次胡牌台數</translation>
    </message>
    <message>
        <source>Score per hand</source>
        <translation>每局得分</translation>
    </message>
    <message>
        <source>Dealer hands</source>
        <translation>莊家局數</translation>
    </message>
    <message>
        <source>Dealer repeats</source>
        <translation>連莊局數</translation>
    </message>
    <message>
        <source>Games</source>
        <translation>場數</translation>
    </message>
    <message>
        <source>1st</source>
        <translation>第一</translation>
    </message>
    <message>
        <source>2nd</source>
        <translation>第二</translation>
    </message>
    <message>
        <source>3rd</source>
        <translation>第三</translation>
    </message>
    <message>
        <source>4th</source>
        <translation>第四</translation>
    </message>
    <message>
        <source>Average placement</source>
        <translation>平均名次</translation>
    </message>
    <message>
        <source>First rate</source>
        <translation>第一名率</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>統計</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>匯出 CSV...</translation>
    </message>
    <message>
        <source>Export JSON...</source>
        <translation>匯出 JSON...</translation>
    </message>
    <message>
        <source>Open Log</source>
        <translation>開啟的記錄</translation>
    </message>
    <message>
        <source>Show the figures of the open log again</source>
        <translation>再次顯示開啟的記錄檔的統計</translation>
    </message>
    <message>
        <source>No log</source>
        <translation>沒有記錄檔</translation>
    </message>
    <message>
        <source>Open log: %1 (the hands the hand list shows)</source>
        <translation>開啟的記錄檔：%1（牌局列表所列各局）</translation>
    </message>
    <message>
        <source>A folder is being read already.</source>
        <translation>正在讀取另一個資料夾。</translation>
    </message>
    <message>
        <source>%1 holds no game log (*.csv).</source>
        <translation>%1 中沒有牌局記錄檔（*.csv）。</translation>
    </message>
    <message>
        <source>%v of %m logs</source>
        <translation>%v / %m 個記錄檔</translation>
    </message>
    <message>
        <source>Reading %1...</source>
        <translation>正在讀取 %1...</translation>
    </message>
    <message>
        <source>Reading %1 was cancelled.</source>
        <translation>已取消讀取 %1。</translation>
    </message>
    <message>
        <source>Folder: %1</source>
        <translation>資料夾：%1</translation>
    </message>
    <message>
        <source>(logs that could not be read: %1; the first: %2)</source>
        <translation>（無法讀取的記錄檔：%1；第一個：%2）</translation>
    </message>
    <message>
        <source>Placements by seat</source>
        <translation>各家名次</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>無法寫入 %1：%2</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON（*.json）</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV（*.csv）</translation>
    </message>
    <message>
        <source>Export the statistics</source>
        <translation>匯出統計</translation>
    </message>
</context>
<context>
    <name>TilesMenu</name>
    <message>
        <source>&amp;Tiles...</source>
        <translation>牌面(&amp;T)...</translation>
    </message>
    <message>
        <source>Draw the table with the pictures of another folder</source>
        <translation>用另一個資料夾的圖片繪製牌桌</translation>
    </message>
    <message>
        <source>&amp;Default Tiles</source>
        <translation>預設牌面(&amp;D)</translation>
    </message>
    <message>
        <source>Draw the table with the viewer&apos;s own pictures again</source>
        <translation>改回用檢視器自己的圖片繪製牌桌</translation>
    </message>
    <message>
        <source>Tiles: a folder of pictures</source>
        <translation>牌面：圖片資料夾</translation>
    </message>
    <message>
        <source>The default pictures</source>
        <translation>預設圖片</translation>
    </message>
    <message>
        <source>The pictures of %1</source>
        <translation>%1 的圖片</translation>
    </message>
</context>
<context>
    <name>Timeline</name>
    <message>
        <source>The steps of this hand: drag to go to one (the replay pauses)</source>
        <translation>這一局的各步：拖曳以前往某一步（重播會暫停）</translation>
    </message>
</context>
<context>
    <name>UnseenPanel</name>
    <message>
        <source>Unseen Tiles</source>
        <translation>未見牌</translation>
    </message>
    <message>
        <source>Not seen by p%1</source>
        <translation>p%1 未見的牌</translation>
    </message>
</context>
<context>
    <name>ViewOptions</name>
    <message>
        <source>Last D&amp;iscard</source>
        <translation>最新捨牌(&amp;I)</translation>
    </message>
    <message>
        <source>Tint the latest discard while nobody has claimed it</source>
        <translation>無人吃碰前，為最新的捨牌上色</translation>
    </message>
    <message>
        <source>S&amp;eat to Act</source>
        <translation>輪到的座位(&amp;E)</translation>
    </message>
    <message>
        <source>Mark the wind of the seat whose move comes next</source>
        <translation>標出下一個行動座位的風位</translation>
    </message>
    <message>
        <source>Faded Clai&amp;ms</source>
        <translation>淡化被吃碰的牌(&amp;M)</translation>
    </message>
    <message>
        <source>Leave a claimed discard in its pile, drawn pale</source>
        <translation>被吃碰的捨牌留在牌河中，以淡色繪製</translation>
    </message>
    <message>
        <source>&amp;Ready Seats</source>
        <translation>聽牌座位(&amp;R)</translation>
    </message>
    <message>
        <source>Mark the hand of each seat that declared ready</source>
        <translation>標出已宣告聽牌座位的手牌</translation>
    </message>
    <message>
        <source>&amp;Bottom Seat</source>
        <translation>下方座位(&amp;B)</translation>
    </message>
    <message>
        <source>As &amp;Logged</source>
        <translation>依記錄(&amp;L)</translation>
    </message>
    <message>
        <source>Each seat where the log places it</source>
        <translation>每個座位都在記錄檔所放的位置</translation>
    </message>
    <message>
        <source>Turn the table so that seat %1 sits at the bottom</source>
        <translation>轉動牌桌，讓座位 %1 在下方</translation>
    </message>
    <message>
        <source>Hide &amp;Other Hands</source>
        <translation>隱藏他家手牌(&amp;O)</translation>
    </message>
    <message>
        <source>Draw the other seats&apos; hands face down, as the bottom seat sees them</source>
        <translation>將其他座位的手牌蓋著繪製，如同下方座位所見</translation>
    </message>
</context>
<context>
    <name>WindowExports</name>
    <message>
        <source>Export &amp;Position...</source>
        <translation>匯出局面(&amp;P)...</translation>
    </message>
    <message>
        <source>Write the table as shown, with a caption, as a PNG picture</source>
        <translation>將顯示中的牌桌連同說明存成 PNG 圖片</translation>
    </message>
    <message>
        <source>Export the position</source>
        <translation>匯出局面</translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation>PNG 圖片 (*.png)</translation>
    </message>
    <message>
        <source>Export Hand as &amp;GIF...</source>
        <translation>將本局匯出為 GIF(&amp;G)...</translation>
    </message>
    <message>
        <source>Write every step of the hand shown as an animated GIF</source>
        <translation>將顯示中這局的每一步存成 GIF 動畫</translation>
    </message>
    <message>
        <source>Export the hand as GIF</source>
        <translation>將本局匯出為 GIF</translation>
    </message>
    <message>
        <source>GIF animation (*.gif)</source>
        <translation>GIF 動畫 (*.gif)</translation>
    </message>
    <message>
        <source>Drawing the hand&apos;s steps...</source>
        <translation>正在繪製本局的每一步...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>&amp;Copy Position</source>
        <translation>複製局面(&amp;C)</translation>
    </message>
    <message>
        <source>Put the table as shown, with a caption, on the clipboard</source>
        <translation>將顯示中的牌桌連同說明放到剪貼簿</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>There is no position to draw yet.</source>
        <translation>還沒有可繪製的局面。</translation>
    </message>
    <message>
        <source>Cannot draw the table offscreen: no framebuffer in the panel&apos;s OpenGL context.</source>
        <translation>無法在螢幕外繪製牌桌：面板的 OpenGL 環境中沒有 framebuffer。</translation>
    </message>
    <message>
        <source>Cannot export the position: %1</source>
        <translation>無法匯出局面：%1</translation>
    </message>
    <message>
        <source>There is no hand to export yet.</source>
        <translation>還沒有可匯出的局。</translation>
    </message>
    <message>
        <source>Cannot export the hand: %1</source>
        <translation>無法匯出本局：%1</translation>
    </message>
    <message>
        <source>Export Hand as GIF</source>
        <translation>將這一局匯出為 GIF</translation>
    </message>
    <message>
        <source>Include labels and banner</source>
        <translation>包含標籤與結果橫幅</translation>
    </message>
    <message>
        <source>Draw the seat labels, the wind and tiles-left labels and the result banner on the frames</source>
        <translation>在每一格畫上座位標籤、風位與餘牌標籤及結果橫幅</translation>
    </message>
    <message>
        <source>Export as &amp;Web Page...</source>
        <translation>匯出為網頁(&amp;W)...</translation>
    </message>
    <message>
        <source>Write the game as one web page that replays it in a browser, from the position shown</source>
        <translation>將整場牌局寫成一個網頁，在瀏覽器中從目前的局面重播</translation>
    </message>
    <message>
        <source>Export the game as a web page</source>
        <translation>將整場牌局匯出為網頁</translation>
    </message>
    <message>
        <source>Web page (*.html)</source>
        <translation>網頁 (*.html)</translation>
    </message>
    <message>
        <source>Cannot export the web page: %1</source>
        <translation>無法匯出網頁：%1</translation>
    </message>
</context>
</TS>

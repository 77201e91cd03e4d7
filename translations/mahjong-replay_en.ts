<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AuditMarks</name>
    <message>
        <source>Next Fin&amp;ding</source>
        <translation>Next Fin&amp;ding</translation>
    </message>
    <message>
        <source>The next record that the rules audit reports</source>
        <translation>The next record that the rules audit reports</translation>
    </message>
    <message>
        <source>Previous F&amp;inding</source>
        <translation>Previous F&amp;inding</translation>
    </message>
    <message>
        <source>The previous record that the rules audit reports</source>
        <translation>The previous record that the rules audit reports</translation>
    </message>
    <message numerus="yes">
        <source>%n audit finding(s); the first, line %1: %2</source>
        <translation>
            <numerusform>%n audit finding; the first, line %1: %2</numerusform>
            <numerusform>%n audit findings; the first, line %1: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>The rules audit is still running</source>
        <translation>The rules audit is still running</translation>
    </message>
    <message>
        <source>The rules audit found nothing</source>
        <translation>The rules audit found nothing</translation>
    </message>
    <message>
        <source>The rules audit could not read the log again: %1</source>
        <translation>The rules audit could not read the log again: %1</translation>
    </message>
    <message>
        <source>Finding %1 of %2, line %3: %4</source>
        <translation>Finding %1 of %2, line %3: %4</translation>
    </message>
</context>
<context>
    <name>EfficiencyDock</name>
    <message>
        <source>a best discard</source>
        <translation>a best discard</translation>
    </message>
    <message numerus="yes">
        <source>%n tile(s) fewer accepted</source>
        <translation>
            <numerusform>%n tile fewer accepted</numerusform>
            <numerusform>%n tiles fewer accepted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>shanten %n higher</source>
        <translation>
            <numerusform>shanten %n higher</numerusform>
            <numerusform>shanten %n higher</numerusform>
        </translation>
    </message>
    <message>
        <source>a complete hand let go</source>
        <translation>a complete hand let go</translation>
    </message>
    <message>
        <source>Efficiency</source>
        <translation>Efficiency</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>Tile</translation>
    </message>
    <message>
        <source>Shanten</source>
        <translation>Shanten</translation>
    </message>
    <message>
        <source>Accepted</source>
        <translation>Accepted</translation>
    </message>
    <message>
        <source>Accepted tiles</source>
        <translation>Accepted tiles</translation>
    </message>
    <message>
        <source>No decision at this step</source>
        <translation>No decision at this step</translation>
    </message>
    <message>
        <source>p%1, line %2: not scored: %3</source>
        <translation>p%1, line %2: not scored: %3</translation>
    </message>
    <message>
        <source>p%1, line %2: shanten %3</source>
        <translation>p%1, line %2: shanten %3</translation>
    </message>
    <message>
        <source>; discarded %1: %2</source>
        <translation>; discarded %1: %2</translation>
    </message>
    <message>
        <source>%1, the log&apos;s discard</source>
        <translation>%1, the log&apos;s discard</translation>
    </message>
</context>
<context>
    <name>HandList</name>
    <message>
        <source>Win</source>
        <translation>Win</translation>
    </message>
    <message>
        <source>Self-drawn</source>
        <translation>Self-drawn</translation>
    </message>
    <message>
        <source>Double win</source>
        <translation>Double win</translation>
    </message>
    <message>
        <source>Drawn (流局)</source>
        <translation>Drawn (流局)</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Cut off</source>
        <translation>Cut off</translation>
    </message>
    <message>
        <source>Hands</source>
        <translation>Hands</translation>
    </message>
    <message>
        <source>Hand</source>
        <translation>Hand</translation>
    </message>
    <message>
        <source>Wind</source>
        <translation>Wind</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Ended</translation>
    </message>
    <message>
        <source>Winner</source>
        <translation>Winner</translation>
    </message>
    <message>
        <source>Tai</source>
        <translation>Tai</translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>&amp;System</source>
        <translation>&amp;System</translation>
    </message>
    <message>
        <source>The desktop&apos;s language: Chinese for a Chinese locale, English for any other</source>
        <translation>The desktop&apos;s language: Chinese for a Chinese locale, English for any other</translation>
    </message>
    <message>
        <source>Show the window in English</source>
        <translation>Show the window in English</translation>
    </message>
    <message>
        <source>Show the window in Traditional Chinese</source>
        <translation>Show the window in Traditional Chinese</translation>
    </message>
</context>
<context>
    <name>LogFeed</name>
    <message>
        <source>%1 has been rewritten since it was read</source>
        <translation>%1 has been rewritten since it was read</translation>
    </message>
    <message>
        <source>%1 has been cut shorter since it was read</source>
        <translation>%1 has been cut shorter since it was read</translation>
    </message>
    <message>
        <source>%1 has been replaced by another file since it was read</source>
        <translation>%1 has been replaced by another file since it was read</translation>
    </message>
    <message>
        <source>%1 has been deleted since it was read</source>
        <translation>%1 has been deleted since it was read</translation>
    </message>
    <message>
        <source>%1 has changed since it was read</source>
        <translation>%1 has changed since it was read</translation>
    </message>
    <message>
        <source>; File &gt; Reload (F5) reads it again</source>
        <translation>; File &gt; Reload (F5) reads it again</translation>
    </message>
</context>
<context>
    <name>MyForm</name>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>play or pause (not while a number is being typed)</source>
        <translation>play or pause (not while a number is being typed)</translation>
    </message>
    <message>
        <source>Right / Left</source>
        <translation>Right / Left</translation>
    </message>
    <message>
        <source>one step forward / back</source>
        <translation>one step forward / back</translation>
    </message>
    <message>
        <source>Shift+Right / Shift+Left</source>
        <translation>Shift+Right / Shift+Left</translation>
    </message>
    <message>
        <source>one turn forward / back</source>
        <translation>one turn forward / back</translation>
    </message>
    <message>
        <source>Page Down or ] / Page Up or [</source>
        <translation>Page Down or ] / Page Up or [</translation>
    </message>
    <message>
        <source>next / previous hand</source>
        <translation>next / previous hand</translation>
    </message>
    <message>
        <source>Home / End</source>
        <translation>Home / End</translation>
    </message>
    <message>
        <source>start / end of the hand</source>
        <translation>start / end of the hand</translation>
    </message>
    <message>
        <source>+ / -</source>
        <translation>+ / -</translation>
    </message>
    <message>
        <source>faster / slower (the step interval by 0.1 s)</source>
        <translation>faster / slower (the step interval by 0.1 s)</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>go to a line of the log</source>
        <translation>go to a line of the log</translation>
    </message>
    <message>
        <source>F8 / Shift+F8</source>
        <translation>F8 / Shift+F8</translation>
    </message>
    <message>
        <source>next / previous record the rules audit reports</source>
        <translation>next / previous record the rules audit reports</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>open a log</source>
        <translation>open a log</translation>
    </message>
    <message>
        <source>Ctrl+E / Ctrl+C</source>
        <translation>Ctrl+E / Ctrl+C</translation>
    </message>
    <message>
        <source>export the position as a picture / copy it to the clipboard</source>
        <translation>export the position as a picture / copy it to the clipboard</translation>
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
        <translation>full screen</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>this list</source>
        <translation>this list</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>quit</source>
        <translation>quit</translation>
    </message>
    <message>
        <source>Up / Down</source>
        <translation>Up / Down</translation>
    </message>
    <message>
        <source>in a hand, turn or interval box: its next / previous value</source>
        <translation>in a hand, turn or interval box: its next / previous value</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Seconds between steps while playing, 0.1 to 10 (+ faster, - slower)</source>
        <translation>Seconds between steps while playing, 0.1 to 10 (+ faster, - slower)</translation>
    </message>
    <message>
        <source>The hand to go to, while paused (Page Up / Page Down, [ / ])</source>
        <translation>The hand to go to, while paused (Page Up / Page Down, [ / ])</translation>
    </message>
    <message>
        <source>The turn of this hand to replay to, while paused (Shift+Left / Shift+Right)</source>
        <translation>The turn of this hand to replay to, while paused (Shift+Left / Shift+Right)</translation>
    </message>
    <message>
        <source>Line %1 of %2 is in no hand.</source>
        <translation>Line %1 of %2 is in no hand.</translation>
    </message>
    <message>
        <source>Open a game log</source>
        <translation>Open a game log</translation>
    </message>
    <message>
        <source>Game logs (*.csv);;All files (*)</source>
        <translation>Game logs (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>Open another game log</source>
        <translation>Open another game log</translation>
    </message>
    <message>
        <source>Open Rece&amp;nt</source>
        <translation>Open Rece&amp;nt</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Reload</translation>
    </message>
    <message>
        <source>&amp;Export Chart...</source>
        <translation>&amp;Export Chart...</translation>
    </message>
    <message>
        <source>Write the score chart as a PNG or SVG picture</source>
        <translation>Write the score chart as a PNG or SVG picture</translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation>PNG picture (*.png)</translation>
    </message>
    <message>
        <source>SVG picture (*.svg)</source>
        <translation>SVG picture (*.svg)</translation>
    </message>
    <message>
        <source>Export the score chart</source>
        <translation>Export the score chart</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Close the viewer</source>
        <translation>Close the viewer</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Play</translation>
    </message>
    <message>
        <source>&amp;Play / Pause</source>
        <translation>&amp;Play / Pause</translation>
    </message>
    <message>
        <source>Play or pause the replay</source>
        <translation>Play or pause the replay</translation>
    </message>
    <message>
        <source>Step &amp;Forward</source>
        <translation>Step &amp;Forward</translation>
    </message>
    <message>
        <source>One step forward</source>
        <translation>One step forward</translation>
    </message>
    <message>
        <source>Step &amp;Back</source>
        <translation>Step &amp;Back</translation>
    </message>
    <message>
        <source>One step back</source>
        <translation>One step back</translation>
    </message>
    <message>
        <source>&amp;Next Turn</source>
        <translation>&amp;Next Turn</translation>
    </message>
    <message>
        <source>One turn forward</source>
        <translation>One turn forward</translation>
    </message>
    <message>
        <source>P&amp;revious Turn</source>
        <translation>P&amp;revious Turn</translation>
    </message>
    <message>
        <source>One turn back</source>
        <translation>One turn back</translation>
    </message>
    <message>
        <source>Ne&amp;xt Hand</source>
        <translation>Ne&amp;xt Hand</translation>
    </message>
    <message>
        <source>The start of the next hand</source>
        <translation>The start of the next hand</translation>
    </message>
    <message>
        <source>Pre&amp;vious Hand</source>
        <translation>Pre&amp;vious Hand</translation>
    </message>
    <message>
        <source>The start of the previous hand</source>
        <translation>The start of the previous hand</translation>
    </message>
    <message>
        <source>&amp;Start of Hand</source>
        <translation>&amp;Start of Hand</translation>
    </message>
    <message>
        <source>The first step of this hand</source>
        <translation>The first step of this hand</translation>
    </message>
    <message>
        <source>&amp;End of Hand</source>
        <translation>&amp;End of Hand</translation>
    </message>
    <message>
        <source>The last step of this hand</source>
        <translation>The last step of this hand</translation>
    </message>
    <message>
        <source>F&amp;aster</source>
        <translation>F&amp;aster</translation>
    </message>
    <message>
        <source>Step 0.1 s sooner</source>
        <translation>Step 0.1 s sooner</translation>
    </message>
    <message>
        <source>S&amp;lower</source>
        <translation>S&amp;lower</translation>
    </message>
    <message>
        <source>Step 0.1 s later</source>
        <translation>Step 0.1 s later</translation>
    </message>
    <message>
        <source>&amp;Go to Line...</source>
        <translation>&amp;Go to Line...</translation>
    </message>
    <message>
        <source>The step that reads a line of the log</source>
        <translation>The step that reads a line of the log</translation>
    </message>
    <message>
        <source>Go to Line</source>
        <translation>Go to Line</translation>
    </message>
    <message>
        <source>Line of the log (as --check numbers it):</source>
        <translation>Line of the log (as --check numbers it):</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a line number.</source>
        <translation>&quot;%1&quot; is not a line number.</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Full Screen</source>
        <translation>&amp;Full Screen</translation>
    </message>
    <message>
        <source>Fill the screen</source>
        <translation>Fill the screen</translation>
    </message>
    <message>
        <source>&amp;Keep Table Proportions</source>
        <translation>&amp;Keep Table Proportions</translation>
    </message>
    <message>
        <source>Draw the table at its designed shape, centred</source>
        <translation>Draw the table at its designed shape, centred</translation>
    </message>
    <message>
        <source>&amp;Hand List</source>
        <translation>&amp;Hand List</translation>
    </message>
    <message>
        <source>Show or hide the list of hands</source>
        <translation>Show or hide the list of hands</translation>
    </message>
    <message>
        <source>&amp;Score Chart</source>
        <translation>&amp;Score Chart</translation>
    </message>
    <message>
        <source>Show or hide the running-score chart</source>
        <translation>Show or hide the running-score chart</translation>
    </message>
    <message>
        <source>Show &amp;All Results</source>
        <translation>Show &amp;All Results</translation>
    </message>
    <message>
        <source>List every hand with its result, also those not played yet</source>
        <translation>List every hand with its result, also those not played yet</translation>
    </message>
    <message>
        <source>Show &amp;Waits</source>
        <translation>Show &amp;Waits</translation>
    </message>
    <message>
        <source>Show beside each hand the tiles that would complete it</source>
        <translation>Show beside each hand the tiles that would complete it</translation>
    </message>
    <message>
        <source>&amp;Unseen Tiles</source>
        <translation>&amp;Unseen Tiles</translation>
    </message>
    <message>
        <source>Show or hide how many of each tile the bottom seat cannot see</source>
        <translation>Show or hide how many of each tile the bottom seat cannot see</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>&amp;Keys</translation>
    </message>
    <message>
        <source>The keys of the viewer</source>
        <translation>The keys of the viewer</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>The viewer&apos;s version</source>
        <translation>The viewer&apos;s version</translation>
    </message>
    <message>
        <source>Play or pause (Space)</source>
        <translation>Play or pause (Space)</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>About MahJong</source>
        <translation>About MahJong</translation>
    </message>
    <message>
        <source>Replays a recorded game of four-player mahjong from its Big5 log.</source>
        <translation>Replays a recorded game of four-player mahjong from its Big5 log.</translation>
    </message>
    <message>
        <source>Score Chart</source>
        <translation>Score Chart</translation>
    </message>
    <message>
        <source>open the log again, at the same step</source>
        <translation>open the log again, at the same step</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Following %1: waiting for the next hand</source>
        <translation>Following %1: waiting for the next hand</translation>
    </message>
    <message>
        <source>Open the log again and return to the same step</source>
        <translation>Open the log again and return to the same step</translation>
    </message>
    <message>
        <source>F&amp;ollow</source>
        <translation>F&amp;ollow</translation>
    </message>
    <message>
        <source>Keep the log open and take in the hands written to it</source>
        <translation>Keep the log open and take in the hands written to it</translation>
    </message>
    <message>
        <source>Statistics of a &amp;Folder...</source>
        <translation>Statistics of a &amp;Folder...</translation>
    </message>
    <message>
        <source>Each seat&apos;s figures over every log of a folder</source>
        <translation>Each seat&apos;s figures over every log of a folder</translation>
    </message>
    <message>
        <source>Statistics of a folder</source>
        <translation>Statistics of a folder</translation>
    </message>
    <message>
        <source>Statisti&amp;cs</source>
        <translation>Statisti&amp;cs</translation>
    </message>
    <message>
        <source>Show or hide each seat&apos;s figures over the hands the hand list shows</source>
        <translation>Show or hide each seat&apos;s figures over the hands the hand list shows</translation>
    </message>
    <message>
        <source>Licence: GNU General Public License, version 2 or later (GPL-2.0-or-later), the code and the default pictures; it comes with no warranty.</source>
        <translation>Licence: GNU General Public License, version 2 or later (GPL-2.0-or-later), the code and the default pictures; it comes with no warranty.</translation>
    </message>
    <message>
        <source>Fonts: Carlito and Caladea, in place of Calibri and Cambria (SIL Open Font License 1.1); WenQuanYi Micro Hei for Chinese (Apache License 2.0, or GPL-3.0-or-later with the font exception). In use here: %1, %2.</source>
        <translation>Fonts: Carlito and Caladea, in place of Calibri and Cambria (SIL Open Font License 1.1); WenQuanYi Micro Hei for Chinese (Apache License 2.0, or GPL-3.0-or-later with the font exception). In use here: %1, %2.</translation>
    </message>
    <message>
        <source>Tiles: the default pictures&apos; faces come from the &quot;Default&quot; mahjongg tileset of KDE by Raquel Ravanini (GPL-2.0-or-later). Pictures made from another KDE tileset are under its licence, in the .copyright file beside it.</source>
        <translation>Tiles: the default pictures&apos; faces come from the &quot;Default&quot; mahjongg tileset of KDE by Raquel Ravanini (GPL-2.0-or-later). Pictures made from another KDE tileset are under its licence, in the .copyright file beside it.</translation>
    </message>
    <message>
        <source>The table shows the default pictures.</source>
        <translation>The table shows the default pictures.</translation>
    </message>
    <message>
        <source>The table shows the pictures of %1, under their own licence.</source>
        <translation>The table shows the pictures of %1, under their own licence.</translation>
    </message>
    <message>
        <source>Open a log...</source>
        <translation>Open a log...</translation>
    </message>
    <message>
        <source>Open a game log (Ctrl+O)</source>
        <translation>Open a game log (Ctrl+O)</translation>
    </message>
    <message>
        <source>Line of the log, %1 to %2 read so far (as --check numbers it):</source>
        <translation>Line of the log, %1 to %2 read so far (as --check numbers it):</translation>
    </message>
    <message>
        <source>Line of the log, %1 to %2 (as --check numbers it):</source>
        <translation>Line of the log, %1 to %2 (as --check numbers it):</translation>
    </message>
    <message>
        <source>Show or hide the shanten and accepted tiles of each discard the seat to act could make</source>
        <translation>Show or hide the shanten and accepted tiles of each discard the seat to act could make</translation>
    </message>
    <message>
        <source>F9 / Shift+F9</source>
        <translation>F9 / Shift+F9</translation>
    </message>
    <message>
        <source>next / previous discard the review finds costly</source>
        <translation>next / previous discard the review finds costly</translation>
    </message>
    <message>
        <source>Efficie&amp;ncy</source>
        <translation>Efficie&amp;ncy</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Look in:</source>
        <translation>Look in:</translation>
    </message>
    <message>
        <source>File &amp;name:</source>
        <translation>File &amp;name:</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Directory:</translation>
    </message>
    <message>
        <source>Files of type:</source>
        <translation>Files of type:</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>&amp;Choose</source>
        <translation>&amp;Choose</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Go back</source>
        <translation>Go back</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Go forward</source>
        <translation>Go forward</translation>
    </message>
    <message>
        <source>Parent Directory</source>
        <translation>Parent Directory</translation>
    </message>
    <message>
        <source>Go to the parent directory</source>
        <translation>Go to the parent directory</translation>
    </message>
    <message>
        <source>Create New Folder</source>
        <translation>Create New Folder</translation>
    </message>
    <message>
        <source>Create a New Folder</source>
        <translation>Create a New Folder</translation>
    </message>
    <message>
        <source>List View</source>
        <translation>List View</translation>
    </message>
    <message>
        <source>Change to list view mode</source>
        <translation>Change to list view mode</translation>
    </message>
    <message>
        <source>Detail View</source>
        <translation>Detail View</translation>
    </message>
    <message>
        <source>Change to detail view mode</source>
        <translation>Change to detail view mode</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>&amp;Rename</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>Show &amp;hidden files</source>
        <translation>Show &amp;hidden files</translation>
    </message>
    <message>
        <source>&amp;New Folder</source>
        <translation>&amp;New Folder</translation>
    </message>
</context>
<context>
    <name>QFileSystemModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Date Modified</source>
        <translation>Date Modified</translation>
    </message>
    <message>
        <source>Type</source>
        <comment>All other platforms</comment>
        <translation>Type</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>RecordStatus</name>
    <message>
        <source>line %1: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>line %1</translation>
    </message>
</context>
<context>
    <name>ResultBanner</name>
    <message>
        <source>%1 wins</source>
        <translation>%1 wins</translation>
    </message>
    <message>
        <source>%1 wins from %2</source>
        <translation>%1 wins from %2</translation>
    </message>
    <message>
        <source>%1 wins self-drawn (自摸)</source>
        <translation>%1 wins self-drawn (自摸)</translation>
    </message>
    <message>
        <source>No win recorded</source>
        <translation>No win recorded</translation>
    </message>
    <message>
        <source>Cut off: the log ends before this hand does</source>
        <translation>Cut off: the log ends before this hand does</translation>
    </message>
</context>
<context>
    <name>ReviewMarks</name>
    <message>
        <source>The next discard that cost shanten or accepted tiles</source>
        <translation>The next discard that cost shanten or accepted tiles</translation>
    </message>
    <message>
        <source>The previous discard that cost shanten or accepted tiles</source>
        <translation>The previous discard that cost shanten or accepted tiles</translation>
    </message>
    <message>
        <source>Losses &amp;Costliest First</source>
        <translation>Losses &amp;Costliest First</translation>
    </message>
    <message>
        <source>Next Loss goes from the costliest loss to the cheapest, not in line order</source>
        <translation>Next Loss goes from the costliest loss to the cheapest, not in line order</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;All</translation>
    </message>
    <message numerus="yes">
        <source>%n loss(es) in the review; the costliest, line %1</source>
        <translation>
            <numerusform>%n loss in the review; the costliest, line %1</numerusform>
            <numerusform>%n losses in the review; the costliest, line %1</numerusform>
        </translation>
    </message>
    <message>
        <source>The review is still running</source>
        <translation>The review is still running</translation>
    </message>
    <message>
        <source>The review found no loss</source>
        <translation>The review found no loss</translation>
    </message>
    <message>
        <source>Loss %1 of %2, line %3</source>
        <translation>Loss %1 of %2, line %3</translation>
    </message>
    <message>
        <source>Mark the losses of every seat</source>
        <translation>Mark the losses of every seat</translation>
    </message>
    <message>
        <source>Mark the losses of seat %1 only</source>
        <translation>Mark the losses of seat %1 only</translation>
    </message>
    <message>
        <source>Nex&amp;t Loss</source>
        <translation>Nex&amp;t Loss</translation>
    </message>
    <message>
        <source>Previo&amp;us Loss</source>
        <translation>Previo&amp;us Loss</translation>
    </message>
    <message>
        <source>Re&amp;view Seat</source>
        <translation>Re&amp;view Seat</translation>
    </message>
</context>
<context>
    <name>ScoreChart</name>
    <message>
        <source>Scores after each hand</source>
        <translation>Scores after each hand</translation>
    </message>
    <message>
        <source>Hand</source>
        <translation>Hand</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>current hand</source>
        <translation>current hand</translation>
    </message>
    <message>
        <source>%1: the chart is written as PNG or SVG; name a file ending in .png or .svg</source>
        <translation>%1: the chart is written as PNG or SVG; name a file ending in .png or .svg</translation>
    </message>
    <message>
        <source>%1: the picture could not be written</source>
        <translation>%1: the picture could not be written</translation>
    </message>
</context>
<context>
    <name>StandingsPanel</name>
    <message>
        <source>Rank</source>
        <translation>Rank</translation>
    </message>
    <message>
        <source>Seat</source>
        <translation>Seat</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>Wins</source>
        <translation>Wins</translation>
    </message>
    <message>
        <source>Self-drawn</source>
        <translation>Self-drawn</translation>
    </message>
    <message>
        <source>Dealt in</source>
        <translation>Dealt in</translation>
    </message>
</context>
<context>
    <name>StatsDock</name>
    <message>
        <source>Hands</source>
        <translation>Hands</translation>
    </message>
    <message>
        <source>Wins</source>
        <translation>Wins</translation>
    </message>
    <message>
        <source>Self-drawn</source>
        <translation>Self-drawn</translation>
    </message>
    <message>
        <source>Win rate</source>
        <translation>Win rate</translation>
    </message>
    <message>
        <source>Self-drawn rate</source>
        <translation>Self-drawn rate</translation>
    </message>
    <message>
        <source>Deal-ins</source>
        <translation>Deal-ins</translation>
    </message>
    <message>
        <source>Deal-in rate</source>
        <translation>Deal-in rate</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Ready rate</source>
        <translation>Ready rate</translation>
    </message>
    <message>
        <source>Tai per win</source>
        <translation>Tai per win</translation>
    </message>
    <message>
        <source>Score per hand</source>
        <translation>Score per hand</translation>
    </message>
    <message>
        <source>Dealer hands</source>
        <translation>Dealer hands</translation>
    </message>
    <message>
        <source>Dealer repeats</source>
        <translation>Dealer repeats</translation>
    </message>
    <message>
        <source>Games</source>
        <translation>Games</translation>
    </message>
    <message>
        <source>1st</source>
        <translation>1st</translation>
    </message>
    <message>
        <source>2nd</source>
        <translation>2nd</translation>
    </message>
    <message>
        <source>3rd</source>
        <translation>3rd</translation>
    </message>
    <message>
        <source>4th</source>
        <translation>4th</translation>
    </message>
    <message>
        <source>Average placement</source>
        <translation>Average placement</translation>
    </message>
    <message>
        <source>First rate</source>
        <translation>First rate</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>Export CSV...</translation>
    </message>
    <message>
        <source>Export JSON...</source>
        <translation>Export JSON...</translation>
    </message>
    <message>
        <source>Open Log</source>
        <translation>Open Log</translation>
    </message>
    <message>
        <source>Show the figures of the open log again</source>
        <translation>Show the figures of the open log again</translation>
    </message>
    <message>
        <source>No log</source>
        <translation>No log</translation>
    </message>
    <message>
        <source>Open log: %1 (the hands the hand list shows)</source>
        <translation>Open log: %1 (the hands the hand list shows)</translation>
    </message>
    <message>
        <source>A folder is being read already.</source>
        <translation>A folder is being read already.</translation>
    </message>
    <message>
        <source>%1 holds no game log (*.csv).</source>
        <translation>%1 holds no game log (*.csv).</translation>
    </message>
    <message>
        <source>%v of %m logs</source>
        <translation>%v of %m logs</translation>
    </message>
    <message>
        <source>Reading %1...</source>
        <translation>Reading %1...</translation>
    </message>
    <message>
        <source>Reading %1 was cancelled.</source>
        <translation>Reading %1 was cancelled.</translation>
    </message>
    <message>
        <source>Folder: %1</source>
        <translation>Folder: %1</translation>
    </message>
    <message>
        <source>(logs that could not be read: %1; the first: %2)</source>
        <translation>(logs that could not be read: %1; the first: %2)</translation>
    </message>
    <message>
        <source>Placements by seat</source>
        <translation>Placements by seat</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>Export the statistics</source>
        <translation>Export the statistics</translation>
    </message>
</context>
<context>
    <name>TilesMenu</name>
    <message>
        <source>&amp;Tiles...</source>
        <translation>&amp;Tiles...</translation>
    </message>
    <message>
        <source>Draw the table with the pictures of another folder</source>
        <translation>Draw the table with the pictures of another folder</translation>
    </message>
    <message>
        <source>&amp;Default Tiles</source>
        <translation>&amp;Default Tiles</translation>
    </message>
    <message>
        <source>Draw the table with the viewer&apos;s own pictures again</source>
        <translation>Draw the table with the viewer&apos;s own pictures again</translation>
    </message>
    <message>
        <source>Tiles: a folder of pictures</source>
        <translation>Tiles: a folder of pictures</translation>
    </message>
    <message>
        <source>The default pictures</source>
        <translation>The default pictures</translation>
    </message>
    <message>
        <source>The pictures of %1</source>
        <translation>The pictures of %1</translation>
    </message>
</context>
<context>
    <name>Timeline</name>
    <message>
        <source>The steps of this hand: drag to go to one (the replay pauses)</source>
        <translation>The steps of this hand: drag to go to one (the replay pauses)</translation>
    </message>
</context>
<context>
    <name>UnseenPanel</name>
    <message>
        <source>Unseen Tiles</source>
        <translation>Unseen Tiles</translation>
    </message>
    <message>
        <source>Not seen by p%1</source>
        <translation>Not seen by p%1</translation>
    </message>
</context>
<context>
    <name>ViewOptions</name>
    <message>
        <source>Last D&amp;iscard</source>
        <translation>Last D&amp;iscard</translation>
    </message>
    <message>
        <source>Tint the latest discard while nobody has claimed it</source>
        <translation>Tint the latest discard while nobody has claimed it</translation>
    </message>
    <message>
        <source>S&amp;eat to Act</source>
        <translation>S&amp;eat to Act</translation>
    </message>
    <message>
        <source>Mark the wind of the seat whose move comes next</source>
        <translation>Mark the wind of the seat whose move comes next</translation>
    </message>
    <message>
        <source>Faded Clai&amp;ms</source>
        <translation>Faded Clai&amp;ms</translation>
    </message>
    <message>
        <source>Leave a claimed discard in its pile, drawn pale</source>
        <translation>Leave a claimed discard in its pile, drawn pale</translation>
    </message>
    <message>
        <source>&amp;Ready Seats</source>
        <translation>&amp;Ready Seats</translation>
    </message>
    <message>
        <source>Mark the hand of each seat that declared ready</source>
        <translation>Mark the hand of each seat that declared ready</translation>
    </message>
    <message>
        <source>&amp;Bottom Seat</source>
        <translation>&amp;Bottom Seat</translation>
    </message>
    <message>
        <source>As &amp;Logged</source>
        <translation>As &amp;Logged</translation>
    </message>
    <message>
        <source>Each seat where the log places it</source>
        <translation>Each seat where the log places it</translation>
    </message>
    <message>
        <source>Turn the table so that seat %1 sits at the bottom</source>
        <translation>Turn the table so that seat %1 sits at the bottom</translation>
    </message>
    <message>
        <source>Hide &amp;Other Hands</source>
        <translation>Hide &amp;Other Hands</translation>
    </message>
    <message>
        <source>Draw the other seats&apos; hands face down, as the bottom seat sees them</source>
        <translation>Draw the other seats&apos; hands face down, as the bottom seat sees them</translation>
    </message>
</context>
<context>
    <name>WindowExports</name>
    <message>
        <source>Export &amp;Position...</source>
        <translation>Export &amp;Position...</translation>
    </message>
    <message>
        <source>Write the table as shown, with a caption, as a PNG picture</source>
        <translation>Write the table as shown, with a caption, as a PNG picture</translation>
    </message>
    <message>
        <source>Export the position</source>
        <translation>Export the position</translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation>PNG picture (*.png)</translation>
    </message>
    <message>
        <source>Export Hand as &amp;GIF...</source>
        <translation>Export Hand as &amp;GIF...</translation>
    </message>
    <message>
        <source>Write every step of the hand shown as an animated GIF</source>
        <translation>Write every step of the hand shown as an animated GIF</translation>
    </message>
    <message>
        <source>Export the hand as GIF</source>
        <translation>Export the hand as GIF</translation>
    </message>
    <message>
        <source>GIF animation (*.gif)</source>
        <translation>GIF animation (*.gif)</translation>
    </message>
    <message>
        <source>Drawing the hand&apos;s steps...</source>
        <translation>Drawing the hand&apos;s steps...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Copy Position</source>
        <translation>&amp;Copy Position</translation>
    </message>
    <message>
        <source>Put the table as shown, with a caption, on the clipboard</source>
        <translation>Put the table as shown, with a caption, on the clipboard</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>There is no position to draw yet.</source>
        <translation>There is no position to draw yet.</translation>
    </message>
    <message>
        <source>Cannot draw the table offscreen: no framebuffer in the panel&apos;s OpenGL context.</source>
        <translation>Cannot draw the table offscreen: no framebuffer in the panel&apos;s OpenGL context.</translation>
    </message>
    <message>
        <source>Cannot export the position: %1</source>
        <translation>Cannot export the position: %1</translation>
    </message>
    <message>
        <source>There is no hand to export yet.</source>
        <translation>There is no hand to export yet.</translation>
    </message>
    <message>
        <source>Cannot export the hand: %1</source>
        <translation>Cannot export the hand: %1</translation>
    </message>
    <message>
        <source>Export Hand as GIF</source>
        <translation>Export Hand as GIF</translation>
    </message>
    <message>
        <source>Include labels and banner</source>
        <translation>Include labels and banner</translation>
    </message>
    <message>
        <source>Draw the seat labels, the wind and tiles-left labels and the result banner on the frames</source>
        <translation>Draw the seat labels, the wind and tiles-left labels and the result banner on the frames</translation>
    </message>
    <message>
        <source>Export as &amp;Web Page...</source>
        <translation>Export as &amp;Web Page...</translation>
    </message>
    <message>
        <source>Write the game as one web page that replays it in a browser, from the position shown</source>
        <translation>Write the game as one web page that replays it in a browser, from the position shown</translation>
    </message>
    <message>
        <source>Export the game as a web page</source>
        <translation>Export the game as a web page</translation>
    </message>
    <message>
        <source>Web page (*.html)</source>
        <translation>Web page (*.html)</translation>
    </message>
    <message>
        <source>Cannot export the web page: %1</source>
        <translation>Cannot export the web page: %1</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AuditMarks</name>
    <message>
        <source>Next &amp;Finding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The next record that the rules audit reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous F&amp;inding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The previous record that the rules audit reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n audit finding(s); the first, line %1: %2</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>The rules audit is still running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rules audit found nothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rules audit could not read the log again: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finding %1 of %2, line %3: %4</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HandList</name>
    <message>
        <source>Win</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Self-drawn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double win</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drawn (流局)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Winner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tai</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <source>&amp;Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The desktop&apos;s language: Chinese for a Chinese locale, English for any other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the window in English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the window in Traditional Chinese</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MyForm</name>
    <message>
        <source>Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>play or pause (not while a number is being typed)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right / Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one step forward / back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shift+Right / Shift+Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one turn forward / back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page Down or ] / Page Up or [</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>next / previous hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home / End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>start / end of the hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+ / -</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>faster / slower (the step interval by 0.1 s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>go to a line of the log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F8 / Shift+F8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>next / previous record the rules audit reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>open a log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+E / Ctrl+C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>export the position as a picture / copy it to the clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>open the log again, at the same hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F11</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>full screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up / Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in a hand, turn or interval box: its next / previous value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seconds between steps while playing, 0.1 to 10 (+ faster, - slower)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The hand to go to, while paused (Page Up / Page Down, [ / ])</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The turn of this hand to replay to, while paused (Shift+Left / Shift+Right)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1 of %2 is in no hand.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a game log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Game logs (*.csv);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open another game log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the log again and return to the same hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export Chart...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write the score chart as a PNG or SVG picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SVG picture (*.svg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export the score chart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Play / Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play or pause the replay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step &amp;Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One step forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step &amp;Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One step back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Next Turn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One turn forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;revious Turn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One turn back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ne&amp;xt Hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The start of the next hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pre&amp;vious Hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The start of the previous hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Start of Hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The first step of this hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;End of Hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last step of this hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F&amp;aster</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step 0.1 s sooner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;lower</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step 0.1 s later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Go to Line...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The step that reads a line of the log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line of the log (as --check numbers it):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a line number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Full Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill the screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Keep Table Proportions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw the table at its designed shape, centred</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Hand List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the list of hands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Score Chart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the running-score chart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show &amp;All Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List every hand with its result, also those not played yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show &amp;Waits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show beside each hand the tiles that would complete it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Unseen Tiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide how many of each tile the bottom seat cannot see</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keys of the viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The viewer&apos;s version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play or pause (Space)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About MahJong</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replays a recorded game of four-player mahjong from its Big5 log.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Score Chart</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecordStatus</name>
    <message>
        <source>line %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultBanner</name>
    <message>
        <source>%1 wins</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 wins from %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 wins self-drawn (自摸)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No win recorded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut off: the log ends before this hand does</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScoreChart</name>
    <message>
        <source>Scores after each hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Score</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>current hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the chart is written as PNG or SVG; name a file ending in .png or .svg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the picture could not be written</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StandingsPanel</name>
    <message>
        <source>Rank</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Score</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wins</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Self-drawn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dealt in</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TilesMenu</name>
    <message>
        <source>&amp;Tiles...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw the table with the pictures of another folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Default Tiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw the table with the viewer&apos;s own pictures again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tiles: a folder of pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The default pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The pictures of %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UnseenPanel</name>
    <message>
        <source>Unseen Tiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not seen by p%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ViewOptions</name>
    <message>
        <source>&amp;Last Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tint the latest discard while nobody has claimed it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seat to &amp;Act</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark the wind of the seat whose move comes next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Faded Claims</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave a claimed discard in its pile, drawn pale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ready Seats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark the hand of each seat that declared ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Bottom Seat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As &amp;Logged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each seat where the log places it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn the table so that seat %1 sits at the bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Hide Other Hands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw the other seats&apos; hands face down, as the bottom seat sees them</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WindowExports</name>
    <message>
        <source>Export &amp;Position...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write the table as shown, with a caption, as a PNG picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export the position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Hand as &amp;GIF...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write every step of the hand shown as an animated GIF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export the hand as GIF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF animation (*.gif)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drawing the hand&apos;s steps...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put the table as shown, with a caption, on the clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no position to draw yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot draw the table offscreen: no framebuffer in the panel&apos;s OpenGL context.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot export the position: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no hand to export yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot export the hand: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

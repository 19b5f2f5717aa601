<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>ConvertMessages</name>
    <message>
        <source>%1 s</source>
        <extracomment>A time in seconds</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kept all %1 of the source (%2 %)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kept the first %1 of the source&apos;s %2 (%3 %)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kept %1 to %2 of the source&apos;s %3 (%4 %)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, sampled evenly into %1 frames: it plays %2 times as fast.</source>
        <extracomment>Follows &quot;Kept ... (45 %)&quot;</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, played forward and back.</source>
        <extracomment>Follows &quot;Kept ... (45 %)&quot;</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> at its speed.</source>
        <extracomment>Follows &quot;Kept ... (45 %)&quot;</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Sampled evenly, the whole of it would play %1 times as fast.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame limit exceed: a file holds at most %1 frames.
<byte value="xd"/>Some frame(s) was not added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The phones may not show more than %1 frames (this has %2).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong picture dimensions(WxH)!.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong picture dimensions(WxH)! No frame was added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame limit exceed:
<byte value="xd"/>For fullscreen animations there must be
<byte value="xd"/>less than 9 frames.
<byte value="xd"/>Some frame(s) was not added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame limit exceed:
<byte value="xd"/>For non-fullscreen animations
<byte value="xd"/>there must beless than 6 frames.
<byte value="xd"/>Some frame(s) was not added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[cutted!]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame too large: the picture codes to %1 bytes,
<byte value="xd"/>more than the %2 a frame can hold.
<byte value="xd"/>No frame was added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exported as:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF holds at most 256 colours a frame: %1 frame reduced to 256 colours: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GIF holds at most 256 colours a frame: %1 frames reduced to 256 colours: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarvin::AboutWindow</name>
    <message>
        <source>Contacts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Created by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Testing by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disscussion (RUS):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disscussion (EN):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Licence GPL-3.0-or-later</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarvin::ConversionJob</name>
    <message>
        <source>%1 frame %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No picture to convert: add a picture that can be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Converting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comparing dithers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The conversion failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarvin::ConvertDialog</name>
    <message>
        <source>%1 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exact</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add the pictures to convert.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select pictures to convert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: reading...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: %1 frames, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: first %1 frames, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: 1 frame, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: reading...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: a still picture, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: an animation of %2 frames, %3, %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: an animation of at least %2 frames, %3, %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>repeating</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>played once</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame %1: %2 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Working...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reading was stopped; add it again to read it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped. Change an option to convert again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2, %3 frame(s), %4 bytes, %5 colours, %6 overall, %7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>loops</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>plays once</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 bytes, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dither: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame %1/%2 from %3, %4 bytes, %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep frames beyond the 9 (full size) or 6 that the phones are known to show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dither:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> x</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop reading and converting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures (*.gif;*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)|*.gif;*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff|All files (*)|*</source>
        <extracomment>File dialog filters: translate the descriptions only, keep each &quot;|&quot;, pattern and parenthesis</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CF62 16-bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CF62 8-bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MC60 palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stretch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pixel art</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ordered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diffuse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>x</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarvin::MainWindow</name>
    <message>
        <source>the new animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select animation to open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists.
<byte value="xd"/>Replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file has changed since it was read:
<byte value="xd"/>%1
<byte value="xd"/>Replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete frame %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicate frame %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move frame %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Animations (*.sba)|*.sba|Images (*.bmp)|*.bmp</source>
        <extracomment>File dialog filters: translate the descriptions only, keep each &quot;|&quot;, pattern and parenthesis</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitmap (*.bmp)|*.bmp|Animations (*.sba)|*.sba</source>
        <extracomment>File dialog filters: translate the descriptions only, keep each &quot;|&quot;, pattern and parenthesis</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Animated GIF (*.gif)|*.gif|Animated WebP (*.webp)|*.webp|Sprite sheet PNG (*.png)|*.png|PNG frames (*.png)|*.png</source>
        <extracomment>File dialog filters: translate the descriptions only, keep each &quot;|&quot;, pattern and parenthesis</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WxH:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colors:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>prev frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>next frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens a &quot;.sba&quot; animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New CF62</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create new animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New MC60</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert pictures…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save current animation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add frame after current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Del current frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export all frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export animation…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicate frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pixel grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame strip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select image(s) for new frame(s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select image(s) for new frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add %1 frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1already exist.
<byte value="xd"/>Replace them?</source>
        <extracomment>%1 is the list of the pictures, each name followed by a line break</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scale:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tarvin::RecentFiles</name>
    <message>
        <source>Clear list</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

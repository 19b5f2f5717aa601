<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ConvertMessages</name>
    <message>
        <source>%1 s</source>
        <extracomment>A time in seconds</extracomment>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Kept all %1 of the source (%2 %)</source>
        <translation>Alle %1 der Quelle behalten (%2 %)</translation>
    </message>
    <message>
        <source>Kept the first %1 of the source&apos;s %2 (%3 %)</source>
        <translation>Die ersten %1 von %2 der Quelle behalten (%3 %)</translation>
    </message>
    <message>
        <source>Kept %1 to %2 of the source&apos;s %3 (%4 %)</source>
        <translation>%1 bis %2 von %3 der Quelle behalten (%4 %)</translation>
    </message>
    <message>
        <source>, sampled evenly into %1 frames: it plays %2 times as fast.</source>
        <extracomment>Follows &quot;Kept ... (45 %)&quot;</extracomment>
        <translation>, gleichmäßig auf %1 Einzelbilder verteilt: läuft %2-mal so schnell.</translation>
    </message>
    <message>
        <source>, played forward and back.</source>
        <extracomment>Follows &quot;Kept ... (45 %)&quot;</extracomment>
        <translation>, vorwärts und rückwärts abgespielt.</translation>
    </message>
    <message>
        <source> at its speed.</source>
        <extracomment>Follows &quot;Kept ... (45 %)&quot;</extracomment>
        <translation> in Originalgeschwindigkeit.</translation>
    </message>
    <message>
        <source> Sampled evenly, the whole of it would play %1 times as fast.</source>
        <translation> Gleichmäßig verteilt liefe die ganze Quelle %1-mal so schnell.</translation>
    </message>
    <message>
        <source>Frame limit exceed: a file holds at most %1 frames.
<byte value="xd"/>Some frame(s) was not added</source>
        <translation>Einzelbildgrenze überschritten: eine Datei fasst höchstens %1 Einzelbilder.
<byte value="xd"/>Einige Einzelbilder wurden nicht hinzugefügt</translation>
    </message>
    <message>
        <source>The phones may not show more than %1 frames (this has %2).</source>
        <translation>Die Telefone zeigen womöglich nicht mehr als %1 Einzelbilder (diese hat %2).</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Error:</source>
        <translation>Fehler:</translation>
    </message>
    <message>
        <source>Warning:</source>
        <translation>Warnung:</translation>
    </message>
    <message>
        <source>Wrong picture dimensions(WxH)!.</source>
        <translation>Falsche Bildmaße (BxH)!</translation>
    </message>
    <message>
        <source>Wrong picture dimensions(WxH)! No frame was added.</source>
        <translation>Falsche Bildmaße (BxH)! Es wurde kein Einzelbild hinzugefügt.</translation>
    </message>
    <message>
        <source>Frame limit exceed:
<byte value="xd"/>For fullscreen animations there must be
<byte value="xd"/>less than 9 frames.
<byte value="xd"/>Some frame(s) was not added</source>
        <translation>Einzelbildgrenze überschritten:
<byte value="xd"/>Eine Vollbildanimation darf
<byte value="xd"/>höchstens 9 Einzelbilder haben.
<byte value="xd"/>Einige Einzelbilder wurden nicht hinzugefügt</translation>
    </message>
    <message>
        <source>Frame limit exceed:
<byte value="xd"/>For non-fullscreen animations
<byte value="xd"/>there must beless than 6 frames.
<byte value="xd"/>Some frame(s) was not added</source>
        <translation>Einzelbildgrenze überschritten:
<byte value="xd"/>Eine Animation unter Vollbildgröße
<byte value="xd"/>darf höchstens 6 Einzelbilder haben.
<byte value="xd"/>Einige Einzelbilder wurden nicht hinzugefügt</translation>
    </message>
    <message>
        <source>[cutted!]</source>
        <translation>[gekürzt!]</translation>
    </message>
    <message>
        <source>Frame too large: the picture codes to %1 bytes,
<byte value="xd"/>more than the %2 a frame can hold.
<byte value="xd"/>No frame was added.</source>
        <translation>Einzelbild zu groß: das Bild ergibt kodiert %1 Bytes,
<byte value="xd"/>mehr als die %2, die ein Einzelbild fasst.
<byte value="xd"/>Es wurde kein Einzelbild hinzugefügt.</translation>
    </message>
    <message>
        <source>Exported as:</source>
        <translation>Exportiert als:</translation>
    </message>
    <message>
        <source>GIF holds at most 256 colours a frame: %1 frame reduced to 256 colours: %2</source>
        <translation>GIF fasst höchstens 256 Farben je Einzelbild: %1 Einzelbild auf 256 Farben reduziert: %2</translation>
    </message>
    <message>
        <source>GIF holds at most 256 colours a frame: %1 frames reduced to 256 colours: %2</source>
        <translation>GIF fasst höchstens 256 Farben je Einzelbild: %1 Einzelbilder auf 256 Farben reduziert: %2</translation>
    </message>
</context>
<context>
    <name>tarvin::AboutWindow</name>
    <message>
        <source>Contacts</source>
        <translation>Kontakte</translation>
    </message>
    <message>
        <source>Created by</source>
        <translation>Erstellt von</translation>
    </message>
    <message>
        <source>Testing by</source>
        <translation>Getestet von</translation>
    </message>
    <message>
        <source>Disscussion (RUS):</source>
        <translation>Diskussion (RUS):</translation>
    </message>
    <message>
        <source>Disscussion (EN):</source>
        <translation>Diskussion (EN):</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Licence GPL-3.0-or-later</source>
        <translation>Lizenz GPL-3.0-or-later</translation>
    </message>
</context>
<context>
    <name>tarvin::ColourChooser</name>
    <message>
        <source>Drawing colour</source>
        <translation>Zeichenfarbe</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Add colour</source>
        <translation>Farbe hinzufügen</translation>
    </message>
    <message>
        <source>Code %1</source>
        <translation>Code %1</translation>
    </message>
    <message>
        <source>, transparent</source>
        <translation>, transparent</translation>
    </message>
    <message>
        <source>Colour %1 of %2: %3</source>
        <translation>Farbe %1 von %2: %3</translation>
    </message>
</context>
<context>
    <name>tarvin::ConversionJob</name>
    <message>
        <source>%1 frame %2</source>
        <translation>%1, Einzelbild %2</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>%1 wird gelesen</translation>
    </message>
    <message>
        <source>No picture to convert: add a picture that can be read.</source>
        <translation>Kein Bild zum Umwandeln: Fügen Sie ein lesbares Bild hinzu.</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Umwandlung</translation>
    </message>
    <message>
        <source>Comparing dithers</source>
        <translation>Dithering-Verfahren werden verglichen</translation>
    </message>
    <message>
        <source>The conversion failed.</source>
        <translation>Die Umwandlung ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Reading the chosen time</source>
        <translation>Der gewählte Abschnitt wird gelesen</translation>
    </message>
</context>
<context>
    <name>tarvin::ConvertDialog</name>
    <message>
        <source>%1 dB</source>
        <translation>%1 dB</translation>
    </message>
    <message>
        <source>exact</source>
        <translation>verlustfrei</translation>
    </message>
    <message>
        <source>Convert pictures</source>
        <translation>Bilder umwandeln</translation>
    </message>
    <message>
        <source>Add the pictures to convert.</source>
        <translation>Fügen Sie die umzuwandelnden Bilder hinzu.</translation>
    </message>
    <message>
        <source>Select pictures to convert</source>
        <translation>Umzuwandelnde Bilder wählen</translation>
    </message>
    <message>
        <source>: reading...</source>
        <translation>: wird gelesen...</translation>
    </message>
    <message>
        <source>: %1 frames, </source>
        <translation>: %1 Einzelbilder, </translation>
    </message>
    <message>
        <source>: first %1 frames, </source>
        <translation>: erste %1 Einzelbilder, </translation>
    </message>
    <message>
        <source>: 1 frame, </source>
        <translation>: 1 Einzelbild, </translation>
    </message>
    <message>
        <source>%1: reading...</source>
        <translation>%1: wird gelesen...</translation>
    </message>
    <message>
        <source>%1: a still picture, %2</source>
        <translation>%1: ein Standbild, %2</translation>
    </message>
    <message>
        <source>%1: an animation of %2 frames, %3, %4</source>
        <translation>%1: eine Animation aus %2 Einzelbildern, %3, %4</translation>
    </message>
    <message>
        <source>%1: an animation of at least %2 frames, %3, %4</source>
        <translation>%1: eine Animation aus mindestens %2 Einzelbildern, %3, %4</translation>
    </message>
    <message>
        <source>repeating</source>
        <translation>wiederholt sich</translation>
    </message>
    <message>
        <source>played once</source>
        <translation>läuft einmal</translation>
    </message>
    <message>
        <source>Frame %1: %2 ms</source>
        <translation>Einzelbild %1: %2 ms</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>In Arbeit...</translation>
    </message>
    <message>
        <source>reading was stopped; add it again to read it</source>
        <translation>das Lesen wurde gestoppt; fügen Sie die Datei erneut hinzu, um sie zu lesen</translation>
    </message>
    <message>
        <source>Stopped. Change an option to convert again.</source>
        <translation>Gestoppt. Ändern Sie eine Einstellung, um erneut umzuwandeln.</translation>
    </message>
    <message>
        <source>%1, %2, %3 frame(s), %4 bytes, %5 colours, %6 overall, %7</source>
        <translation>%1, %2, %3 Einzelbild(er), %4 Bytes, %5 Farben, insgesamt %6, %7</translation>
    </message>
    <message>
        <source>loops</source>
        <translation>endlos</translation>
    </message>
    <message>
        <source>plays once</source>
        <translation>einmal</translation>
    </message>
    <message>
        <source>%1 %2 bytes, %3</source>
        <translation>%1: %2 Bytes, %3</translation>
    </message>
    <message>
        <source>Dither: </source>
        <translation>Dithering: </translation>
    </message>
    <message>
        <source>Frame %1/%2 from %3, %4 bytes, %5</source>
        <translation>Einzelbild %1/%2 aus %3, %4 Bytes, %5</translation>
    </message>
    <message>
        <source>play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Hinzufügen...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>All frames</source>
        <translation>Alle Einzelbilder</translation>
    </message>
    <message>
        <source>Keep frames beyond the 9 (full size) or 6 that the phones are known to show</source>
        <translation>Einzelbilder über die 9 (volle Größe) bzw. 6 hinaus behalten, die die Telefone bekanntlich zeigen</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Endlos</translation>
    </message>
    <message>
        <source>Phone:</source>
        <translation>Telefon:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Fit:</source>
        <translation>Einpassen:</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>Hintergrund:</translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation>Skalierung:</translation>
    </message>
    <message>
        <source>Dither:</source>
        <translation>Dithering:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source> x</source>
        <translation> x</translation>
    </message>
    <message>
        <source>Zoom:</source>
        <translation>Vergrößerung:</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Stop reading and converting</source>
        <translation>Lesen und Umwandeln stoppen</translation>
    </message>
    <message>
        <source>CF62 16-bit</source>
        <translation>CF62, 16 Bit</translation>
    </message>
    <message>
        <source>CF62 8-bit</source>
        <translation>CF62, 8 Bit</translation>
    </message>
    <message>
        <source>MC60 palette</source>
        <translation>MC60, Palette</translation>
    </message>
    <message>
        <source>Cover</source>
        <translation>Füllen</translation>
    </message>
    <message>
        <source>Contain</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>Stretch</source>
        <translation>Strecken</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Glatt</translation>
    </message>
    <message>
        <source>Pixel art</source>
        <translation>Pixelgrafik</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keins</translation>
    </message>
    <message>
        <source>Ordered</source>
        <translation>Geordnet</translation>
    </message>
    <message>
        <source>Diffuse</source>
        <translation>Fehlerstreuung</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <source>The time must end later than it starts.</source>
        <translation>Der Abschnitt muss später enden, als er beginnt.</translation>
    </message>
    <message numerus="yes">
        <source> (and %n more that cannot be read)</source>
        <translation>
            <numerusform> (und %n weiteres Bild, das nicht lesbar ist)</numerusform>
            <numerusform> (und %n weitere Bilder, die nicht lesbar sind)</numerusform>
        </translation>
    </message>
    <message>
        <source>What is kept of a source longer than the frames the file may hold</source>
        <translation>Was von einer Quelle bleibt, die länger ist, als die Datei Einzelbilder fasst</translation>
    </message>
    <message>
        <source>the start</source>
        <translation>Anfang</translation>
    </message>
    <message>
        <source>the end</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>How long each picture of a folder or a numbered sequence shows</source>
        <translation>Wie lange jedes Bild eines Ordners oder einer nummerierten Folge gezeigt wird</translation>
    </message>
    <message>
        <source>Keep:</source>
        <translation>Behalten:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Abschnitt:</translation>
    </message>
    <message>
        <source>Frame time:</source>
        <translation>Bilddauer:</translation>
    </message>
    <message>
        <source>The first frames</source>
        <translation>Die ersten Einzelbilder</translation>
    </message>
    <message>
        <source>The whole loop, faster</source>
        <translation>Die ganze Schleife, schneller</translation>
    </message>
    <message>
        <source>Ping-pong</source>
        <translation>Vor und zurück</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keins</translation>
    </message>
    <message>
        <source>Each still picture is a sprite sheet of these columns and rows, each frame shown for the frame time</source>
        <translation>Jedes Standbild ist ein Sprite-Sheet aus so vielen Spalten und Zeilen; jedes Einzelbild wird für die Bilddauer gezeigt</translation>
    </message>
    <message>
        <source>Sheet:</source>
        <translation>Sprite-Sheet:</translation>
    </message>
    <message>
        <source>Pictures (*.gif;*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)|*.gif;*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff|Videos (*.mp4;*.webm;*.mkv;*.mov;*.avi)|*.mp4;*.webm;*.mkv;*.mov;*.avi|Sprite sheets (*.json)|*.json|All files (*)|*</source>
        <extracomment>File dialog filters: translate the descriptions only, keep each &quot;|&quot;, pattern and parenthesis</extracomment>
        <translation>Bilder (*.gif;*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)|*.gif;*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff|Videos (*.mp4;*.webm;*.mkv;*.mov;*.avi)|*.mp4;*.webm;*.mkv;*.mov;*.avi|Sprite-Sheets (*.json)|*.json|Alle Dateien (*)|*</translation>
    </message>
</context>
<context>
    <name>tarvin::DrawingTools</name>
    <message>
        <source>Drawing tools</source>
        <translation>Zeichenwerkzeuge</translation>
    </message>
    <message>
        <source>Pencil</source>
        <translation>Stift</translation>
    </message>
    <message>
        <source>Eraser</source>
        <translation>Radierer</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Linie</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rechteck</translation>
    </message>
    <message>
        <source>Filled rectangle</source>
        <translation>Gefülltes Rechteck</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Füllen</translation>
    </message>
    <message>
        <source>Colour picker</source>
        <translation>Pipette</translation>
    </message>
    <message>
        <source>Colour…</source>
        <translation>Farbe…</translation>
    </message>
    <message>
        <source>The colour to draw in (C)</source>
        <translation>Die Zeichenfarbe (C)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>a tool and its key</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Drawing</source>
        <translation>Zeichnen</translation>
    </message>
    <message>
        <source>Onion skin: previous frame</source>
        <translation>Zwiebelschicht: vorheriges Einzelbild</translation>
    </message>
    <message>
        <source>Onion skin: next frame</source>
        <translation>Zwiebelschicht: nächstes Einzelbild</translation>
    </message>
    <message>
        <source>Edit colour table</source>
        <translation>Bearbeiten der Farbtabelle</translation>
    </message>
    <message>
        <source>The colour table is full: there is no room for the transparent colour the eraser draws.</source>
        <translation>Die Farbtabelle ist voll: Für die transparente Farbe, mit der der Radierer zeichnet, ist kein Platz.</translation>
    </message>
    <message>
        <source>Erase on frame %1</source>
        <translation>Radieren auf Einzelbild %1</translation>
    </message>
    <message>
        <source>Line on frame %1</source>
        <translation>Linie auf Einzelbild %1</translation>
    </message>
    <message>
        <source>Rectangle on frame %1</source>
        <translation>Rechteck auf Einzelbild %1</translation>
    </message>
    <message>
        <source>Fill on frame %1</source>
        <translation>Füllen auf Einzelbild %1</translation>
    </message>
    <message>
        <source>Draw on frame %1</source>
        <translation>Zeichnen auf Einzelbild %1</translation>
    </message>
</context>
<context>
    <name>tarvin::MainWindow</name>
    <message>
        <source>the new animation</source>
        <translation>der neuen Animation</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>Select animation to open</source>
        <translation>Zu öffnende Animation wählen</translation>
    </message>
    <message>
        <source>%1 already exists.
<byte value="xd"/>Replace it?</source>
        <translation>%1 existiert bereits.
<byte value="xd"/>Ersetzen?</translation>
    </message>
    <message>
        <source>The file has changed since it was read:
<byte value="xd"/>%1
<byte value="xd"/>Replace it?</source>
        <translation>Die Datei wurde seit dem Lesen geändert:
<byte value="xd"/>%1
<byte value="xd"/>Ersetzen?</translation>
    </message>
    <message>
        <source>Delete frame %1</source>
        <translation>Löschen von Einzelbild %1</translation>
    </message>
    <message>
        <source>Loop on</source>
        <translation>Einschalten der Endloswiedergabe</translation>
    </message>
    <message>
        <source>Loop off</source>
        <translation>Ausschalten der Endloswiedergabe</translation>
    </message>
    <message>
        <source>Duplicate frame %1</source>
        <translation>Verdoppeln von Einzelbild %1</translation>
    </message>
    <message>
        <source>Move frame %1</source>
        <translation>Verschieben von Einzelbild %1</translation>
    </message>
    <message>
        <source>Animations (*.sba)|*.sba|Images (*.bmp)|*.bmp</source>
        <extracomment>File dialog filters: translate the descriptions only, keep each &quot;|&quot;, pattern and parenthesis</extracomment>
        <translation>Animationen (*.sba)|*.sba|Bilder (*.bmp)|*.bmp</translation>
    </message>
    <message>
        <source>Bitmap (*.bmp)|*.bmp|Animations (*.sba)|*.sba</source>
        <extracomment>File dialog filters: translate the descriptions only, keep each &quot;|&quot;, pattern and parenthesis</extracomment>
        <translation>Bitmap (*.bmp)|*.bmp|Animationen (*.sba)|*.sba</translation>
    </message>
    <message>
        <source>Animated GIF (*.gif)|*.gif|Animated WebP (*.webp)|*.webp|Sprite sheet PNG (*.png)|*.png|PNG frames (*.png)|*.png</source>
        <extracomment>File dialog filters: translate the descriptions only, keep each &quot;|&quot;, pattern and parenthesis</extracomment>
        <translation>Animiertes GIF (*.gif)|*.gif|Animiertes WebP (*.webp)|*.webp|Sprite-Sheet PNG (*.png)|*.png|PNG-Einzelbilder (*.png)|*.png</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>WxH:</source>
        <translation>BxH:</translation>
    </message>
    <message>
        <source>Frame:</source>
        <translation>Bild:</translation>
    </message>
    <message>
        <source>Colors:</source>
        <translation>Farben:</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>prev frame</source>
        <translation>Vorheriges Einzelbild</translation>
    </message>
    <message>
        <source>next frame</source>
        <translation>Nächstes Einzelbild</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Endlos</translation>
    </message>
    <message>
        <source>play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Opens a &quot;.sba&quot; animation</source>
        <translation>Öffnet eine „.sba“-Animation</translation>
    </message>
    <message>
        <source>New CF62</source>
        <translation>Neu CF62</translation>
    </message>
    <message>
        <source>Create new animation</source>
        <translation>Neue Animation erstellen</translation>
    </message>
    <message>
        <source>New MC60</source>
        <translation>Neu MC60</translation>
    </message>
    <message>
        <source>Convert pictures…</source>
        <translation>Bilder umwandeln…</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Save current animation</source>
        <translation>Aktuelle Animation speichern</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Add frame after current</source>
        <translation>Einzelbild nach dem aktuellen hinzufügen</translation>
    </message>
    <message>
        <source>Del current frame</source>
        <translation>Aktuelles Einzelbild löschen</translation>
    </message>
    <message>
        <source>Export frame</source>
        <translation>Einzelbild exportieren</translation>
    </message>
    <message>
        <source>Export all frames</source>
        <translation>Alle Einzelbilder exportieren</translation>
    </message>
    <message>
        <source>Export animation…</source>
        <translation>Animation exportieren…</translation>
    </message>
    <message>
        <source>Duplicate frame</source>
        <translation>Einzelbild verdoppeln</translation>
    </message>
    <message>
        <source>Move left</source>
        <translation>Nach links verschieben</translation>
    </message>
    <message>
        <source>Move right</source>
        <translation>Nach rechts verschieben</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>Pixel grid</source>
        <translation>Pixelraster</translation>
    </message>
    <message>
        <source>Frame strip</source>
        <translation>Bildleiste</translation>
    </message>
    <message>
        <source>Select image(s) for new frame(s)</source>
        <translation>Bilder für neue Einzelbilder wählen</translation>
    </message>
    <message>
        <source>Select image(s) for new frame</source>
        <translation>Bilder zum Hinzufügen wählen</translation>
    </message>
    <message>
        <source>Add frame</source>
        <translation>Hinzufügen eines Einzelbilds</translation>
    </message>
    <message>
        <source>Add %1 frames</source>
        <translation>Hinzufügen von %1 Einzelbildern</translation>
    </message>
    <message>
        <source>%1already exist.
<byte value="xd"/>Replace them?</source>
        <extracomment>%1 is the list of the pictures, each name followed by a line break</extracomment>
        <translation>%1Diese Dateien existieren bereits.
<byte value="xd"/>Ersetzen?</translation>
    </message>
    <message>
        <source>Scale:</source>
        <translation>Maßstab:</translation>
    </message>
    <message>
        <source>Exporting the frames…</source>
        <translation>Einzelbilder werden exportiert…</translation>
    </message>
    <message>
        <source>Exporting the animation…</source>
        <translation>Animation wird exportiert…</translation>
    </message>
    <message>
        <source>Move %1 frames</source>
        <translation>Verschieben von %1 Einzelbildern</translation>
    </message>
    <message>
        <source>Select pictures to add</source>
        <translation>Hinzuzufügende Bilder wählen</translation>
    </message>
    <message>
        <source>Add picture</source>
        <translation>Hinzufügen eines Bilds</translation>
    </message>
    <message>
        <source>An animation keeps at least one frame: the frames were copied, not cut.</source>
        <translation>Eine Animation behält mindestens ein Einzelbild: Die Einzelbilder wurden kopiert, nicht ausgeschnitten.</translation>
    </message>
    <message>
        <source>Cut frame %1</source>
        <translation>Ausschneiden von Einzelbild %1</translation>
    </message>
    <message>
        <source>Cut %1 frames</source>
        <translation>Ausschneiden von %1 Einzelbildern</translation>
    </message>
    <message>
        <source>The frames on the clipboard cannot be read.</source>
        <translation>Die Einzelbilder in der Zwischenablage sind nicht lesbar.</translation>
    </message>
    <message>
        <source>Paste frame</source>
        <translation>Einfügen eines Einzelbilds</translation>
    </message>
    <message>
        <source>Paste %1 frames</source>
        <translation>Einfügen von %1 Einzelbildern</translation>
    </message>
    <message>
        <source>Paste picture</source>
        <translation>Einfügen eines Bilds</translation>
    </message>
    <message>
        <source>The clipboard holds no frames and no picture.</source>
        <translation>Die Zwischenablage enthält weder Einzelbilder noch ein Bild.</translation>
    </message>
    <message>
        <source>Duplicate %1 frames</source>
        <translation>Verdoppeln von %1 Einzelbildern</translation>
    </message>
    <message>
        <source>Add pictures…</source>
        <translation>Bilder hinzufügen…</translation>
    </message>
    <message>
        <source>Cut frames</source>
        <translation>Einzelbilder ausschneiden</translation>
    </message>
    <message>
        <source>Copy frames</source>
        <translation>Einzelbilder kopieren</translation>
    </message>
    <message>
        <source>Paste frames</source>
        <translation>Einzelbilder einfügen</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>Zoom to fit</source>
        <translation>An Bildschirm anpassen</translation>
    </message>
    <message>
        <source>The pixel grid shows from 4x zoom up</source>
        <translation>Das Pixelraster erscheint ab 4-facher Vergrößerung</translation>
    </message>
</context>
<context>
    <name>tarvin::RecentFiles</name>
    <message>
        <source>Clear list</source>
        <translation>Liste leeren</translation>
    </message>
</context>
<context>
    <name>tarvin::WorkDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>In Arbeit</translation>
    </message>
    <message>
        <source>Cancelling…</source>
        <translation>Wird abgebrochen…</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>ConvertMessages</name>
    <message>
        <source>%1 s</source>
        <extracomment>A time in seconds</extracomment>
        <translation>%1 с</translation>
    </message>
    <message>
        <source>Kept all %1 of the source (%2 %)</source>
        <translation>Сохранены все %1 исходника (%2 %)</translation>
    </message>
    <message>
        <source>Kept the first %1 of the source&apos;s %2 (%3 %)</source>
        <translation>Сохранены первые %1 из %2 исходника (%3 %)</translation>
    </message>
    <message>
        <source>Kept %1 to %2 of the source&apos;s %3 (%4 %)</source>
        <translation>Сохранён отрезок с %1 по %2 из %3 исходника (%4 %)</translation>
    </message>
    <message>
        <source>, sampled evenly into %1 frames: it plays %2 times as fast.</source>
        <extracomment>Follows &quot;Kept ... (45 %)&quot;</extracomment>
        <translation>, равномерно прорежено до %1 кадров: воспроизводится в %2 раза быстрее.</translation>
    </message>
    <message>
        <source>, played forward and back.</source>
        <extracomment>Follows &quot;Kept ... (45 %)&quot;</extracomment>
        <translation>, проигрывается вперёд и назад.</translation>
    </message>
    <message>
        <source> at its speed.</source>
        <extracomment>Follows &quot;Kept ... (45 %)&quot;</extracomment>
        <translation> с исходной скоростью.</translation>
    </message>
    <message>
        <source> Sampled evenly, the whole of it would play %1 times as fast.</source>
        <translation> При равномерном прореживании целиком исходник шёл бы в %1 раза быстрее.</translation>
    </message>
    <message>
        <source>Frame limit exceed: a file holds at most %1 frames.
<byte value="xd"/>Some frame(s) was not added</source>
        <translation>Превышен предел кадров: в файле может быть не больше %1 кадров.
<byte value="xd"/>Некоторые кадры не добавлены</translation>
    </message>
    <message>
        <source>The phones may not show more than %1 frames (this has %2).</source>
        <translation>Телефоны могут не показать больше %1 кадров (здесь их %2).</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>Error:</source>
        <translation>Ошибка:</translation>
    </message>
    <message>
        <source>Warning:</source>
        <translation>Предупреждение:</translation>
    </message>
    <message>
        <source>Wrong picture dimensions(WxH)!.</source>
        <translation>Неверные размеры картинки (ШxВ)!</translation>
    </message>
    <message>
        <source>Wrong picture dimensions(WxH)! No frame was added.</source>
        <translation>Неверные размеры картинки (ШxВ)! Кадр не добавлен.</translation>
    </message>
    <message>
        <source>Frame limit exceed:
<byte value="xd"/>For fullscreen animations there must be
<byte value="xd"/>less than 9 frames.
<byte value="xd"/>Some frame(s) was not added</source>
        <translation>Превышен предел кадров:
<byte value="xd"/>в полноэкранной анимации может быть
<byte value="xd"/>не больше 9 кадров.
<byte value="xd"/>Некоторые кадры не добавлены</translation>
    </message>
    <message>
        <source>Frame limit exceed:
<byte value="xd"/>For non-fullscreen animations
<byte value="xd"/>there must beless than 6 frames.
<byte value="xd"/>Some frame(s) was not added</source>
        <translation>Превышен предел кадров:
<byte value="xd"/>в неполноэкранной анимации
<byte value="xd"/>может быть не больше 6 кадров.
<byte value="xd"/>Некоторые кадры не добавлены</translation>
    </message>
    <message>
        <source>[cutted!]</source>
        <translation>[обрезано!]</translation>
    </message>
    <message>
        <source>Frame too large: the picture codes to %1 bytes,
<byte value="xd"/>more than the %2 a frame can hold.
<byte value="xd"/>No frame was added.</source>
        <translation>Кадр слишком велик: картинка кодируется в %1 байт,
<byte value="xd"/>а кадр вмещает не больше %2.
<byte value="xd"/>Кадр не добавлен.</translation>
    </message>
    <message>
        <source>Exported as:</source>
        <translation>Экспортировано как:</translation>
    </message>
    <message>
        <source>GIF holds at most 256 colours a frame: %1 frame reduced to 256 colours: %2</source>
        <translation>В GIF не больше 256 цветов на кадр: %1 кадр сведён к 256 цветам: %2</translation>
    </message>
    <message>
        <source>GIF holds at most 256 colours a frame: %1 frames reduced to 256 colours: %2</source>
        <translation>В GIF не больше 256 цветов на кадр: кадров, сведённых к 256 цветам, — %1: %2</translation>
    </message>
</context>
<context>
    <name>tarvin::AboutWindow</name>
    <message>
        <source>Contacts</source>
        <translation>Контакты</translation>
    </message>
    <message>
        <source>Created by</source>
        <translation>Автор</translation>
    </message>
    <message>
        <source>Testing by</source>
        <translation>Тестирование</translation>
    </message>
    <message>
        <source>Disscussion (RUS):</source>
        <translation>Обсуждение (RUS):</translation>
    </message>
    <message>
        <source>Disscussion (EN):</source>
        <translation>Обсуждение (EN):</translation>
    </message>
    <message>
        <source>close</source>
        <translation>закрыть</translation>
    </message>
    <message>
        <source>Licence GPL-3.0-or-later</source>
        <translation>Лицензия GPL-3.0-or-later</translation>
    </message>
</context>
<context>
    <name>tarvin::ColourChooser</name>
    <message>
        <source>Drawing colour</source>
        <translation>Цвет рисования</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Красный</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Зелёный</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Синий</translation>
    </message>
    <message>
        <source>Add colour</source>
        <translation>Добавить цвет</translation>
    </message>
    <message>
        <source>Code %1</source>
        <translation>Код %1</translation>
    </message>
    <message>
        <source>, transparent</source>
        <translation>, прозрачный</translation>
    </message>
    <message>
        <source>Colour %1 of %2: %3</source>
        <translation>Цвет %1 из %2: %3</translation>
    </message>
</context>
<context>
    <name>tarvin::ConversionJob</name>
    <message>
        <source>%1 frame %2</source>
        <translation>%1, кадр %2</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>Чтение %1</translation>
    </message>
    <message>
        <source>No picture to convert: add a picture that can be read.</source>
        <translation>Нечего преобразовывать: добавьте картинку, которую можно прочитать.</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Преобразование</translation>
    </message>
    <message>
        <source>Comparing dithers</source>
        <translation>Сравнение способов дизеринга</translation>
    </message>
    <message>
        <source>The conversion failed.</source>
        <translation>Преобразование не удалось.</translation>
    </message>
    <message>
        <source>Reading the chosen time</source>
        <translation>Чтение выбранного отрезка</translation>
    </message>
</context>
<context>
    <name>tarvin::ConvertDialog</name>
    <message>
        <source>%1 dB</source>
        <translation>%1 дБ</translation>
    </message>
    <message>
        <source>exact</source>
        <translation>без потерь</translation>
    </message>
    <message>
        <source>Convert pictures</source>
        <translation>Преобразование картинок</translation>
    </message>
    <message>
        <source>Add the pictures to convert.</source>
        <translation>Добавьте картинки для преобразования.</translation>
    </message>
    <message>
        <source>Select pictures to convert</source>
        <translation>Выберите картинки для преобразования</translation>
    </message>
    <message>
        <source>: reading...</source>
        <translation>: чтение...</translation>
    </message>
    <message>
        <source>: %1 frames, </source>
        <translation>: кадров: %1, </translation>
    </message>
    <message>
        <source>: first %1 frames, </source>
        <translation>: первые кадры (%1), </translation>
    </message>
    <message>
        <source>: 1 frame, </source>
        <translation>: 1 кадр, </translation>
    </message>
    <message>
        <source>%1: reading...</source>
        <translation>%1: чтение...</translation>
    </message>
    <message>
        <source>%1: a still picture, %2</source>
        <translation>%1: неподвижная картинка, %2</translation>
    </message>
    <message>
        <source>%1: an animation of %2 frames, %3, %4</source>
        <translation>%1: анимация, кадров: %2, %3, %4</translation>
    </message>
    <message>
        <source>%1: an animation of at least %2 frames, %3, %4</source>
        <translation>%1: анимация, кадров: не меньше %2, %3, %4</translation>
    </message>
    <message>
        <source>repeating</source>
        <translation>повторяется</translation>
    </message>
    <message>
        <source>played once</source>
        <translation>проигрывается один раз</translation>
    </message>
    <message>
        <source>Frame %1: %2 ms</source>
        <translation>Кадр %1: %2 мс</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>Обработка...</translation>
    </message>
    <message>
        <source>reading was stopped; add it again to read it</source>
        <translation>чтение остановлено; добавьте файл снова, чтобы прочитать его</translation>
    </message>
    <message>
        <source>Stopped. Change an option to convert again.</source>
        <translation>Остановлено. Измените настройку, чтобы преобразовать снова.</translation>
    </message>
    <message>
        <source>%1, %2, %3 frame(s), %4 bytes, %5 colours, %6 overall, %7</source>
        <translation>%1, %2, кадров: %3, байт: %4, цветов: %5, в целом %6, %7</translation>
    </message>
    <message>
        <source>loops</source>
        <translation>по кругу</translation>
    </message>
    <message>
        <source>plays once</source>
        <translation>один раз</translation>
    </message>
    <message>
        <source>%1 %2 bytes, %3</source>
        <translation>%1: %2 байт, %3</translation>
    </message>
    <message>
        <source>Dither: </source>
        <translation>Дизеринг: </translation>
    </message>
    <message>
        <source>Frame %1/%2 from %3, %4 bytes, %5</source>
        <translation>Кадр %1/%2 из %3, %4 байт, %5</translation>
    </message>
    <message>
        <source>play</source>
        <translation>воспроизвести</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>стоп</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Картинки</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Добавить...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Убрать</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Выше</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Ниже</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Цель</translation>
    </message>
    <message>
        <source>All frames</source>
        <translation>Все кадры</translation>
    </message>
    <message>
        <source>Keep frames beyond the 9 (full size) or 6 that the phones are known to show</source>
        <translation>Оставить кадры сверх 9 (полный размер) или 6, которые заведомо показывают телефоны</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Повтор</translation>
    </message>
    <message>
        <source>Phone:</source>
        <translation>Телефон:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Размер:</translation>
    </message>
    <message>
        <source>Fit:</source>
        <translation>Вписывание:</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>Фон:</translation>
    </message>
    <message>
        <source>Resampling:</source>
        <translation>Масштабирование:</translation>
    </message>
    <message>
        <source>Dither:</source>
        <translation>Дизеринг:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Просмотр</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Исходник</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Результат</translation>
    </message>
    <message>
        <source> x</source>
        <translation> x</translation>
    </message>
    <message>
        <source>Zoom:</source>
        <translation>Масштаб:</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Stop reading and converting</source>
        <translation>Остановить чтение и преобразование</translation>
    </message>
    <message>
        <source>CF62 16-bit</source>
        <translation>CF62, 16 бит</translation>
    </message>
    <message>
        <source>CF62 8-bit</source>
        <translation>CF62, 8 бит</translation>
    </message>
    <message>
        <source>MC60 palette</source>
        <translation>MC60, палитра</translation>
    </message>
    <message>
        <source>Cover</source>
        <translation>Заполнить</translation>
    </message>
    <message>
        <source>Contain</source>
        <translation>Вписать</translation>
    </message>
    <message>
        <source>Stretch</source>
        <translation>Растянуть</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Плавно</translation>
    </message>
    <message>
        <source>Pixel art</source>
        <translation>Пиксель-арт</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Ordered</source>
        <translation>Упорядоченный</translation>
    </message>
    <message>
        <source>Diffuse</source>
        <translation>Рассеивание ошибки</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <source>The time must end later than it starts.</source>
        <translation>Конец отрезка должен быть позже его начала.</translation>
    </message>
    <message numerus="yes">
        <source> (and %n more that cannot be read)</source>
        <translation>
            <numerusform> (и ещё %n картинка, которую нельзя прочитать)</numerusform>
            <numerusform> (и ещё %n картинки, которые нельзя прочитать)</numerusform>
            <numerusform> (и ещё %n картинок, которые нельзя прочитать)</numerusform>
        </translation>
    </message>
    <message>
        <source>What is kept of a source longer than the frames the file may hold</source>
        <translation>Что оставить от исходника, который длиннее, чем вмещает файл</translation>
    </message>
    <message>
        <source>the start</source>
        <translation>начала</translation>
    </message>
    <message>
        <source>the end</source>
        <translation>конца</translation>
    </message>
    <message>
        <source> s</source>
        <translation> с</translation>
    </message>
    <message>
        <source>to</source>
        <translation>до</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> мс</translation>
    </message>
    <message>
        <source>How long each picture of a folder or a numbered sequence shows</source>
        <translation>Сколько показывается каждая картинка папки или нумерованной последовательности</translation>
    </message>
    <message>
        <source>Keep:</source>
        <translation>Оставить:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Отрезок: от</translation>
    </message>
    <message>
        <source>Frame time:</source>
        <translation>Время кадра:</translation>
    </message>
    <message>
        <source>The first frames</source>
        <translation>Первые кадры</translation>
    </message>
    <message>
        <source>The whole loop, faster</source>
        <translation>Весь цикл, быстрее</translation>
    </message>
    <message>
        <source>Ping-pong</source>
        <translation>Вперёд и назад</translation>
    </message>
    <message>
        <source>none</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>Each still picture is a sprite sheet of these columns and rows, each frame shown for the frame time</source>
        <translation>Каждая неподвижная картинка — лист спрайтов из стольких столбцов и строк; каждый кадр показывается в течение времени кадра</translation>
    </message>
    <message>
        <source>Sheet:</source>
        <translation>Лист спрайтов:</translation>
    </message>
    <message>
        <source>Pictures (*.gif;*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)|*.gif;*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff|Videos (*.mp4;*.webm;*.mkv;*.mov;*.avi)|*.mp4;*.webm;*.mkv;*.mov;*.avi|Sprite sheets (*.json)|*.json|All files (*)|*</source>
        <extracomment>File dialog filters: translate the descriptions only, keep each &quot;|&quot;, pattern and parenthesis</extracomment>
        <translation>Картинки (*.gif;*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)|*.gif;*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff|Видео (*.mp4;*.webm;*.mkv;*.mov;*.avi)|*.mp4;*.webm;*.mkv;*.mov;*.avi|Листы спрайтов (*.json)|*.json|Все файлы (*)|*</translation>
    </message>
</context>
<context>
    <name>tarvin::DrawingTools</name>
    <message>
        <source>Drawing tools</source>
        <translation>Инструменты рисования</translation>
    </message>
    <message>
        <source>Pencil</source>
        <translation>Карандаш</translation>
    </message>
    <message>
        <source>Eraser</source>
        <translation>Ластик</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Линия</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Прямоугольник</translation>
    </message>
    <message>
        <source>Filled rectangle</source>
        <translation>Закрашенный прямоугольник</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Заливка</translation>
    </message>
    <message>
        <source>Colour picker</source>
        <translation>Пипетка</translation>
    </message>
    <message>
        <source>Colour…</source>
        <translation>Цвет…</translation>
    </message>
    <message>
        <source>The colour to draw in (C)</source>
        <translation>Цвет рисования (C)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>a tool and its key</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Drawing</source>
        <translation>Рисование</translation>
    </message>
    <message>
        <source>Onion skin: previous frame</source>
        <translation>Калька: предыдущий кадр</translation>
    </message>
    <message>
        <source>Onion skin: next frame</source>
        <translation>Калька: следующий кадр</translation>
    </message>
    <message>
        <source>Edit colour table</source>
        <translation>изменение таблицы цветов</translation>
    </message>
    <message>
        <source>The colour table is full: there is no room for the transparent colour the eraser draws.</source>
        <translation>Таблица цветов заполнена: в ней нет места для прозрачного цвета, которым рисует ластик.</translation>
    </message>
    <message>
        <source>Erase on frame %1</source>
        <translation>стирание на кадре %1</translation>
    </message>
    <message>
        <source>Line on frame %1</source>
        <translation>линию на кадре %1</translation>
    </message>
    <message>
        <source>Rectangle on frame %1</source>
        <translation>прямоугольник на кадре %1</translation>
    </message>
    <message>
        <source>Fill on frame %1</source>
        <translation>заливку на кадре %1</translation>
    </message>
    <message>
        <source>Draw on frame %1</source>
        <translation>рисование на кадре %1</translation>
    </message>
</context>
<context>
    <name>tarvin::MainWindow</name>
    <message>
        <source>the new animation</source>
        <translation>новой анимации</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Сохранить изменения в %1?</translation>
    </message>
    <message>
        <source>Select animation to open</source>
        <translation>Выберите анимацию</translation>
    </message>
    <message>
        <source>%1 already exists.
<byte value="xd"/>Replace it?</source>
        <translation>Файл %1 уже существует.
<byte value="xd"/>Заменить его?</translation>
    </message>
    <message>
        <source>The file has changed since it was read:
<byte value="xd"/>%1
<byte value="xd"/>Replace it?</source>
        <translation>Файл изменился после чтения:
<byte value="xd"/>%1
<byte value="xd"/>Заменить его?</translation>
    </message>
    <message>
        <source>Delete frame %1</source>
        <translation>удаление кадра %1</translation>
    </message>
    <message>
        <source>Loop on</source>
        <translation>включение повтора</translation>
    </message>
    <message>
        <source>Loop off</source>
        <translation>выключение повтора</translation>
    </message>
    <message>
        <source>Duplicate frame %1</source>
        <translation>дублирование кадра %1</translation>
    </message>
    <message>
        <source>Move frame %1</source>
        <translation>перемещение кадра %1</translation>
    </message>
    <message>
        <source>Animations (*.sba)|*.sba|Images (*.bmp)|*.bmp</source>
        <extracomment>File dialog filters: translate the descriptions only, keep each &quot;|&quot;, pattern and parenthesis</extracomment>
        <translation>Анимации (*.sba)|*.sba|Картинки (*.bmp)|*.bmp</translation>
    </message>
    <message>
        <source>Bitmap (*.bmp)|*.bmp|Animations (*.sba)|*.sba</source>
        <extracomment>File dialog filters: translate the descriptions only, keep each &quot;|&quot;, pattern and parenthesis</extracomment>
        <translation>Картинка BMP (*.bmp)|*.bmp|Анимации (*.sba)|*.sba</translation>
    </message>
    <message>
        <source>Animated GIF (*.gif)|*.gif|Animated WebP (*.webp)|*.webp|Sprite sheet PNG (*.png)|*.png|PNG frames (*.png)|*.png</source>
        <extracomment>File dialog filters: translate the descriptions only, keep each &quot;|&quot;, pattern and parenthesis</extracomment>
        <translation>Анимированный GIF (*.gif)|*.gif|Анимированный WebP (*.webp)|*.webp|Лист спрайтов PNG (*.png)|*.png|Кадры PNG (*.png)|*.png</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Размер:</translation>
    </message>
    <message>
        <source>WxH:</source>
        <translation>ШxВ:</translation>
    </message>
    <message>
        <source>Frame:</source>
        <translation>Кадр:</translation>
    </message>
    <message>
        <source>Colors:</source>
        <translation>Цвета:</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>стоп</translation>
    </message>
    <message>
        <source>prev frame</source>
        <translation>предыдущий кадр</translation>
    </message>
    <message>
        <source>next frame</source>
        <translation>следующий кадр</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Повтор</translation>
    </message>
    <message>
        <source>play</source>
        <translation>воспроизвести</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Opens a &quot;.sba&quot; animation</source>
        <translation>Открывает анимацию «.sba»</translation>
    </message>
    <message>
        <source>New CF62</source>
        <translation>Новая CF62</translation>
    </message>
    <message>
        <source>Create new animation</source>
        <translation>Создать новую анимацию</translation>
    </message>
    <message>
        <source>New MC60</source>
        <translation>Новая MC60</translation>
    </message>
    <message>
        <source>Convert pictures…</source>
        <translation>Преобразовать картинки…</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Open recent</source>
        <translation>Недавние</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>Save current animation</source>
        <translation>Сохранить текущую анимацию</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Add frame after current</source>
        <translation>Добавить кадр после текущего</translation>
    </message>
    <message>
        <source>Del current frame</source>
        <translation>Удалить текущий кадр</translation>
    </message>
    <message>
        <source>Export frame</source>
        <translation>Экспорт кадра</translation>
    </message>
    <message>
        <source>Export all frames</source>
        <translation>Экспорт всех кадров</translation>
    </message>
    <message>
        <source>Export animation…</source>
        <translation>Экспорт анимации…</translation>
    </message>
    <message>
        <source>Duplicate frame</source>
        <translation>Дублировать кадр</translation>
    </message>
    <message>
        <source>Move left</source>
        <translation>Сдвинуть влево</translation>
    </message>
    <message>
        <source>Move right</source>
        <translation>Сдвинуть вправо</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Увеличить</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Уменьшить</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Исходный размер</translation>
    </message>
    <message>
        <source>Pixel grid</source>
        <translation>Сетка пикселей</translation>
    </message>
    <message>
        <source>Frame strip</source>
        <translation>Лента кадров</translation>
    </message>
    <message>
        <source>Select image(s) for new frame(s)</source>
        <translation>Выберите картинки для новых кадров</translation>
    </message>
    <message>
        <source>Select image(s) for new frame</source>
        <translation>Выберите картинки для добавляемых кадров</translation>
    </message>
    <message>
        <source>Add frame</source>
        <translation>добавление кадра</translation>
    </message>
    <message>
        <source>Add %1 frames</source>
        <translation>добавление кадров (%1)</translation>
    </message>
    <message>
        <source>%1already exist.
<byte value="xd"/>Replace them?</source>
        <extracomment>%1 is the list of the pictures, each name followed by a line break</extracomment>
        <translation>%1Эти файлы уже существуют.
<byte value="xd"/>Заменить их?</translation>
    </message>
    <message>
        <source>Scale:</source>
        <translation>Масштаб:</translation>
    </message>
    <message>
        <source>Exporting the frames…</source>
        <translation>Экспорт кадров…</translation>
    </message>
    <message>
        <source>Exporting the animation…</source>
        <translation>Экспорт анимации…</translation>
    </message>
    <message>
        <source>Move %1 frames</source>
        <translation>перемещение кадров (%1)</translation>
    </message>
    <message>
        <source>Select pictures to add</source>
        <translation>Выберите картинки для добавления</translation>
    </message>
    <message>
        <source>Add picture</source>
        <translation>добавление картинки</translation>
    </message>
    <message>
        <source>An animation keeps at least one frame: the frames were copied, not cut.</source>
        <translation>В анимации остаётся хотя бы один кадр: кадры скопированы, а не вырезаны.</translation>
    </message>
    <message>
        <source>Cut frame %1</source>
        <translation>вырезание кадра %1</translation>
    </message>
    <message>
        <source>Cut %1 frames</source>
        <translation>вырезание кадров (%1)</translation>
    </message>
    <message>
        <source>The frames on the clipboard cannot be read.</source>
        <translation>Кадры в буфере обмена не читаются.</translation>
    </message>
    <message>
        <source>Paste frame</source>
        <translation>вставку кадра</translation>
    </message>
    <message>
        <source>Paste %1 frames</source>
        <translation>вставку кадров (%1)</translation>
    </message>
    <message>
        <source>Paste picture</source>
        <translation>вставку картинки</translation>
    </message>
    <message>
        <source>The clipboard holds no frames and no picture.</source>
        <translation>В буфере обмена нет ни кадров, ни картинки.</translation>
    </message>
    <message>
        <source>Duplicate %1 frames</source>
        <translation>дублирование кадров (%1)</translation>
    </message>
    <message>
        <source>Add pictures…</source>
        <translation>Добавить картинки…</translation>
    </message>
    <message>
        <source>Cut frames</source>
        <translation>Вырезать кадры</translation>
    </message>
    <message>
        <source>Copy frames</source>
        <translation>Копировать кадры</translation>
    </message>
    <message>
        <source>Paste frames</source>
        <translation>Вставить кадры</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Без имени</translation>
    </message>
    <message>
        <source>Zoom to fit</source>
        <translation>Вписать в экран</translation>
    </message>
    <message>
        <source>The pixel grid shows from 4x zoom up</source>
        <translation>Сетка пикселей видна с увеличения 4x</translation>
    </message>
</context>
<context>
    <name>tarvin::RecentFiles</name>
    <message>
        <source>Clear list</source>
        <translation>Очистить список</translation>
    </message>
</context>
<context>
    <name>tarvin::WorkDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>Выполнение</translation>
    </message>
    <message>
        <source>Cancelling…</source>
        <translation>Отмена…</translation>
    </message>
</context>
</TS>

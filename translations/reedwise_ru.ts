<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>Reedwise</name>
    <message>
        <source>Microphone access denied. Allow it in the app settings and try again.</source>
        <translation>Нет доступа к микрофону. Разрешите его в настройках приложения и попробуйте снова.</translation>
    </message>
    <message>
        <source>Could not start the microphone. Check permissions and your input device.</source>
        <translation>Не удалось включить микрофон. Проверьте доступ и устройство ввода.</translation>
    </message>
    <message>
        <source>Could not capture microphone audio. Try turning it on again.</source>
        <translation>Не удалось получить звук с микрофона. Попробуйте включить его снова.</translation>
    </message>
    <message>
        <source>Could not release the microphone. Try again.</source>
        <translation>Не удалось освободить микрофон. Попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>Stored settings are unavailable; the chart uses the defaults: %1</source>
        <translation>Сохранённые настройки недоступны, схема строится по умолчанию: %1</translation>
    </message>
    <message>
        <source>Reedwise — diagrams, scales and a bend meter for the diatonic harmonica.</source>
        <translation>Reedwise — схемы, лады и бендометр для диатонической губной гармошки.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Подробности: %1 --help</translation>
    </message>
    <message>
        <source>--%1 works only together with --export.</source>
        <translation>--%1 действует только вместе с --export.</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;.</source>
        <translation>лишний аргумент «%1».</translation>
    </message>
    <message>
        <source>Reedwise: running without the single-instance guard (%1)
</source>
        <translation>Reedwise: работает без защиты от второго запуска (%1)
</translation>
    </message>
    <message>
        <source>English</source>
        <comment>the name of this language in itself</comment>
        <translation>Русский</translation>
    </message>
    <message>
        <source>Blow</source>
        <translation>Выдох</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Вдох</translation>
    </message>
    <message>
        <source>Blow −%1 tones</source>
        <translation>Выдох −%1 т.</translation>
    </message>
    <message>
        <source>Draw −%1 tones</source>
        <translation>Вдох −%1 т.</translation>
    </message>
    <message>
        <source>Overblow</source>
        <translation>Оверблоу</translation>
    </message>
    <message>
        <source>Overdraw</source>
        <translation>Овердроу</translation>
    </message>
    <message>
        <source>Blow with slider</source>
        <translation>Выдох со слайдером</translation>
    </message>
    <message>
        <source>Draw with slider</source>
        <translation>Вдох со слайдером</translation>
    </message>
    <message>
        <source>Invalid note</source>
        <translation>Некорректная нота</translation>
    </message>
    <message>
        <source>Note outside the MIDI range</source>
        <translation>Нота вне диапазона MIDI</translation>
    </message>
    <message>
        <source>The blow and draw reed counts must match</source>
        <translation>Число нот вдоха и выдоха должно совпадать</translation>
    </message>
    <message>
        <source>The slider reed count must match the hole count</source>
        <translation>Число нот слайдера должно совпадать с числом отверстий</translation>
    </message>
    <message>
        <source>Tonic · T</source>
        <translation>Тоника · T</translation>
    </message>
    <message>
        <source>Subdominant · S</source>
        <translation>Субдоминанта · S</translation>
    </message>
    <message>
        <source>Dominant · D</source>
        <translation>Доминанта · D</translation>
    </message>
    <message>
        <source>Scale tone</source>
        <translation>Нота лада</translation>
    </message>
    <message>
        <source>%1, %2, %3, degree %4, %5</source>
        <extracomment>hole, row, note with octave, scale degree, tonal role</extracomment>
        <translation>%1, %2, %3, ступень %4, %5</translation>
    </message>
    <message>
        <source>%1, %2, %3, outside scale</source>
        <extracomment>hole, row, note with octave</extracomment>
        <translation>%1, %2, %3, вне лада</translation>
    </message>
    <message>
        <source>Slider pressed</source>
        <translation>Слайдер нажат</translation>
    </message>
    <message>
        <source>Slider released</source>
        <translation>Слайдер отпущен</translation>
    </message>
    <message>
        <source>Degree %1, %2</source>
        <extracomment>scale degree, note with octave</extracomment>
        <translation>Ступень %1, %2</translation>
    </message>
    <message>
        <source>%1, degree %2, %3</source>
        <extracomment>note with octave, scale degree, tonal role</extracomment>
        <translation>%1, ступень %2, %3</translation>
    </message>
    <message>
        <source>Stop scale</source>
        <translation>Остановить лад</translation>
    </message>
    <message>
        <source>Play scale descending</source>
        <translation>Проиграть лад сверху вниз</translation>
    </message>
    <message>
        <source>Play scale ascending</source>
        <translation>Проиграть лад снизу вверх</translation>
    </message>
    <message>
        <source>Could not save settings</source>
        <translation>Не удалось сохранить настройки</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>A4 reference frequency</source>
        <translation>Опорная частота A4 (ля)</translation>
    </message>
    <message>
        <source>Frequency, Hz</source>
        <translation>Частота, Гц</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Калибровка</translation>
    </message>
    <message>
        <source>Enter a frequency from 45 to 4000 Hz</source>
        <translation>Введите частоту от 45 до 4000 Гц</translation>
    </message>
    <message>
        <source>Play and hold a C note in any octave.</source>
        <translation>Сыграйте и удерживайте ноту C (до) в любой октаве.</translation>
    </message>
    <message>
        <source>%1 Hz · %2 ct</source>
        <extracomment>frequency in hertz, deviation in cents</extracomment>
        <translation>%1 Гц · %2 ц</translation>
    </message>
    <message>
        <source>A4 · %1 Hz</source>
        <extracomment>the reference frequency in hertz</extracomment>
        <translation>A4 (ля) · %1 Гц</translation>
    </message>
    <message>
        <source>Reference playing</source>
        <translation>Эталон звучит</translation>
    </message>
    <message>
        <source>Note outside diagram</source>
        <translation>Ноты нет на схеме</translation>
    </message>
    <message>
        <source>In tune</source>
        <translation>Точно</translation>
    </message>
    <message>
        <source>Sharp</source>
        <translation>Выше</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>Ниже</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Нота</translation>
    </message>
    <message>
        <source>Deviation</source>
        <translation>Отклонение</translation>
    </message>
    <message>
        <source>Accuracy</source>
        <translation>Точность</translation>
    </message>
    <message>
        <source>Accuracy scale</source>
        <translation>Шкала точности</translation>
    </message>
    <message>
        <source>+50 ct</source>
        <translation>+50 ц</translation>
    </message>
    <message>
        <source>Print chart…</source>
        <translation>Печать схемы…</translation>
    </message>
    <message>
        <source>Export chart…</source>
        <translation>Экспорт схемы…</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)</source>
        <translation>Документ PDF (*.pdf)</translation>
    </message>
    <message>
        <source>SVG image (*.svg)</source>
        <translation>Рисунок SVG (*.svg)</translation>
    </message>
    <message>
        <source>PNG image (*.png)</source>
        <translation>Рисунок PNG (*.png)</translation>
    </message>
    <message>
        <source>Export chart</source>
        <translation>Экспорт схемы</translation>
    </message>
    <message>
        <source>Unknown file format &quot;%1&quot;: use .pdf, .svg or .png.</source>
        <translation>Неизвестный формат файла «%1»: нужен .pdf, .svg или .png.</translation>
    </message>
    <message>
        <source>Invalid value for --%1: &quot;%2&quot;. Valid: %3.</source>
        <translation>Недопустимое значение --%1: «%2». Допустимые: %3.</translation>
    </message>
    <message>
        <source>Save a position chart to a file (PDF, SVG or PNG) without a window.</source>
        <translation>Сохранить схему позиции в файл (PDF, SVG или PNG) без окна.</translation>
    </message>
    <message>
        <source>Harp key of the chart.</source>
        <translation>Тональность гармоники для схемы.</translation>
    </message>
    <message>
        <source>Harp tuning (its id).</source>
        <translation>Строй гармоники (идентификатор).</translation>
    </message>
    <message>
        <source>Harp register.</source>
        <translation>Регистр гармоники.</translation>
    </message>
    <message>
        <source>Position, 1–12.</source>
        <translation>Позиция, 1–12.</translation>
    </message>
    <message>
        <source>Several positions: one PDF page or one file each.</source>
        <translation>Несколько позиций: по странице PDF или по файлу на каждую.</translation>
    </message>
    <message>
        <source>Tonic of the scale; the position follows from it.</source>
        <translation>Тоника лада; позиция следует из неё.</translation>
    </message>
    <message>
        <source>Scale (its id).</source>
        <translation>Лад (идентификатор).</translation>
    </message>
    <message>
        <source>Show the slider.</source>
        <translation>Показать слайдер.</translation>
    </message>
    <message>
        <source>Scale degrees instead of note names.</source>
        <translation>Ступени вместо названий нот.</translation>
    </message>
    <message>
        <source>Without bends.</source>
        <translation>Без бендов.</translation>
    </message>
    <message>
        <source>With overbends.</source>
        <translation>С овербендами.</translation>
    </message>
    <message>
        <source>Scale notes only.</source>
        <translation>Только ноты лада.</translation>
    </message>
    <message>
        <source>Add the piano keyboard.</source>
        <translation>Добавить клавиатуру фортепиано.</translation>
    </message>
    <message>
        <source>Language of the chart&apos;s texts.</source>
        <translation>Язык текстов схемы.</translation>
    </message>
    <message>
        <source>No file given for --export.</source>
        <translation>Не указан файл для --export.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; does not exist.</source>
        <translation>Папки «%1» нет.</translation>
    </message>
    <message>
        <source>--position, --positions and --tonic exclude each other.</source>
        <translation>--position, --positions и --tonic исключают друг друга.</translation>
    </message>
    <message>
        <source>Could not save the chart %1: %2</source>
        <translation>Не удалось сохранить схему %1: %2</translation>
    </message>
    <message>
        <source>nothing to save</source>
        <translation>нечего сохранять</translation>
    </message>
    <message>
        <source>write error</source>
        <translation>ошибка записи</translation>
    </message>
    <message>
        <source>%1 harp</source>
        <translation>Гармоника %1</translation>
    </message>
    <message>
        <source>Position %1</source>
        <translation>%1 позиция</translation>
    </message>
    <message>
        <source>Settings are unavailable. Changes will apply for this session.</source>
        <translation>Настройки недоступны. Изменения будут действовать в этом сеансе.</translation>
    </message>
    <message>
        <source>Could not save settings. Your current selection will remain active.</source>
        <translation>Не удалось сохранить настройки. Текущий выбор продолжит работать.</translation>
    </message>
    <message>
        <source>Could not play audio. Check your audio output device and try again.</source>
        <translation>Не удалось воспроизвести звук. Проверьте устройство вывода звука и попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>Could not open the support page.</source>
        <translation>Не удалось открыть страницу поддержки.</translation>
    </message>
    <message>
        <source>Could not open %1.</source>
        <extracomment>the partner site&apos;s name</extracomment>
        <translation>Не удалось открыть %1.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>the program&apos;s version</extracomment>
        <translation>Версия %1</translation>
    </message>
    <message>
        <source>Piano keyboard</source>
        <translation>Клавиатура фортепиано</translation>
    </message>
    <message>
        <source>Bendometer</source>
        <translation>Бендометр</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Включить звук</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Выключить звук</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Harp</source>
        <translation>Гарм.</translation>
    </message>
    <message>
        <source>Tuning</source>
        <translation>Строй</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Позиция</translation>
    </message>
    <message>
        <source>Tonic</source>
        <translation>Тоника</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Лад</translation>
    </message>
    <message>
        <source>Slider</source>
        <translation>Слайдер</translation>
    </message>
    <message>
        <source>Bends</source>
        <translation>Бенды</translation>
    </message>
    <message>
        <source>Overbends</source>
        <translation>Овербенды</translation>
    </message>
    <message>
        <source>Degrees</source>
        <translation>Ступени</translation>
    </message>
    <message>
        <source>Scale notes only</source>
        <translation>Только ноты лада</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Регистр</translation>
    </message>
    <message>
        <source>Please %1 the developer and %2.</source>
        <extracomment>%1 is the link word (&quot;support&quot;), %2 the partner site&apos;s name</extracomment>
        <translation>Просим %1 разработчика и сайт %2.</translation>
    </message>
    <message>
        <source>support</source>
        <extracomment>the link word of &quot;Please %1 the developer and %2.&quot;</extracomment>
        <translation>поддержать</translation>
    </message>
    <message>
        <source>Ionian · major</source>
        <translation>Ионийский · мажор</translation>
    </message>
    <message>
        <source>Aeolian · natural minor</source>
        <translation>Эолийский · натуральный минор</translation>
    </message>
    <message>
        <source>Minor blues</source>
        <translation>Минорный блюз</translation>
    </message>
    <message>
        <source>Dorian</source>
        <translation>Дорийский</translation>
    </message>
    <message>
        <source>Phrygian</source>
        <translation>Фригийский</translation>
    </message>
    <message>
        <source>Lydian</source>
        <translation>Лидийский</translation>
    </message>
    <message>
        <source>Mixolydian</source>
        <translation>Миксолидийский</translation>
    </message>
    <message>
        <source>Locrian</source>
        <translation>Локрийский</translation>
    </message>
    <message>
        <source>Harmonic minor</source>
        <translation>Гармонический минор</translation>
    </message>
    <message>
        <source>Melodic minor · jazz</source>
        <translation>Мелодический минор · джазовый</translation>
    </message>
    <message>
        <source>Major pentatonic</source>
        <translation>Мажорная пентатоника</translation>
    </message>
    <message>
        <source>Minor pentatonic</source>
        <translation>Минорная пентатоника</translation>
    </message>
    <message>
        <source>Major blues</source>
        <translation>Мажорный блюз</translation>
    </message>
    <message>
        <source>Harmonic major</source>
        <translation>Гармонический мажор</translation>
    </message>
    <message>
        <source>Gypsy · minor ♯4</source>
        <translation>Цыганский · минор ♯4</translation>
    </message>
    <message>
        <source>Persian</source>
        <translation>Персидский</translation>
    </message>
    <message>
        <source>Chromatic</source>
        <translation>Хроматический</translation>
    </message>
    <message>
        <source>the member is missing</source>
        <translation>поле отсутствует</translation>
    </message>
    <message>
        <source>the number of holes must be from %1 to %2</source>
        <translation>число отверстий должно быть от %1 до %2</translation>
    </message>
    <message>
        <source>must be a list</source>
        <translation>должно быть списком</translation>
    </message>
    <message>
        <source>must have one entry per hole (%1)</source>
        <translation>нужно по одному значению на отверстие (%1)</translation>
    </message>
    <message>
        <source>must be a note name such as F#5</source>
        <translation>должно быть названием ноты, например F#5</translation>
    </message>
    <message>
        <source>the note %1 is outside %2 to %3</source>
        <translation>нота %1 вне диапазона от %2 до %3</translation>
    </message>
    <message>
        <source>must be true or false</source>
        <translation>должно быть true или false</translation>
    </message>
    <message>
        <source>must be an object</source>
        <translation>должно быть объектом</translation>
    </message>
    <message>
        <source>must give the name in at least one language</source>
        <translation>нужно название хотя бы на одном языке</translation>
    </message>
    <message>
        <source>must be a language code such as en</source>
        <translation>должно быть кодом языка, например en</translation>
    </message>
    <message>
        <source>must be a name of 1 to 100 characters</source>
        <translation>название должно содержать от 1 до 100 символов</translation>
    </message>
    <message>
        <source>the file does not hold a JSON object</source>
        <translation>файл не содержит объекта JSON</translation>
    </message>
    <message>
        <source>schema version %1 is not supported (only %2)</source>
        <translation>версия схемы %1 не поддерживается (только %2)</translation>
    </message>
    <message>
        <source>must be lower-case letters and digits joined by hyphens</source>
        <translation>должно состоять из строчных латинских букв и цифр, соединённых дефисами</translation>
    </message>
    <message>
        <source>the file is larger than %1 KiB</source>
        <translation>файл больше %1 КиБ</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>файл пуст</translation>
    </message>
    <message>
        <source>the file is not valid JSON</source>
        <translation>файл не является корректным JSON</translation>
    </message>
    <message>
        <source>the file is gone</source>
        <translation>файл исчез</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>the file could not be read: %1</source>
        <translation>файл не удалось прочитать: %1</translation>
    </message>
    <message>
        <source>%1 is the id of a built-in tuning</source>
        <translation>%1 — идентификатор встроенного строя</translation>
    </message>
    <message>
        <source>%1 is already the id of the tuning in %2</source>
        <translation>%1 — уже идентификатор строя из файла %2</translation>
    </message>
    <message>
        <source>Tuning file %1 left out: %2.</source>
        <translation>Файл строя %1 пропущен: %2.</translation>
    </message>
    <message>
        <source>Tuning file %1 left out: %2: %3.</source>
        <translation>Файл строя %1 пропущен: %2: %3.</translation>
    </message>
    <message>
        <source>Blow, valved bend −%1 tones</source>
        <translation>Выдох, клапанный бенд −%1 т.</translation>
    </message>
    <message>
        <source>Draw, valved bend −%1 tones</source>
        <translation>Вдох, клапанный бенд −%1 т.</translation>
    </message>
    <message>
        <source>Valved bend</source>
        <translation>Клапанный бенд</translation>
    </message>
    <message>
        <source>Setup file %1 not applied: %2.</source>
        <translation>Файл настройки %1 не применён: %2.</translation>
    </message>
    <message>
        <source>Setup file %1 not applied: %2: %3.</source>
        <translation>Файл настройки %1 не применён: %2: %3.</translation>
    </message>
    <message>
        <source>the file is not a Reedwise setup</source>
        <translation>это не файл настройки Reedwise</translation>
    </message>
    <message>
        <source>%1 is already the id of another tuning of yours</source>
        <translation>%1 — уже идентификатор другого вашего строя</translation>
    </message>
    <message>
        <source>the value %1 is not valid here</source>
        <translation>значение %1 здесь недопустимо</translation>
    </message>
    <message>
        <source>A shared setup (.reedwise.json); the options below change it.</source>
        <translation>Общая настройка (.reedwise.json); параметры ниже её меняют.</translation>
    </message>
    <message>
        <source>Share setup…</source>
        <translation>Поделиться настройкой…</translation>
    </message>
    <message>
        <source>Open setup…</source>
        <translation>Открыть настройку…</translation>
    </message>
    <message>
        <source>Share setup</source>
        <translation>Поделиться настройкой</translation>
    </message>
    <message>
        <source>Reedwise setup (*.reedwise.json)</source>
        <translation>Настройка Reedwise (*.reedwise.json)</translation>
    </message>
    <message>
        <source>Setup saved as %1.</source>
        <translation>Настройка сохранена как %1.</translation>
    </message>
    <message>
        <source>Could not save the setup: %1.</source>
        <translation>Не удалось сохранить настройку: %1.</translation>
    </message>
    <message>
        <source>Open setup</source>
        <translation>Открыть настройку</translation>
    </message>
    <message>
        <source>Apply the setup from %1? It shows: %2.</source>
        <translation>Применить настройку из %1? В ней: %2.</translation>
    </message>
    <message>
        <source>The tuning %1 applies for this session only: its file could not be written to %2.</source>
        <translation>Строй %1 действует только в этом сеансе: его файл не удалось записать в %2.</translation>
    </message>
    <message>
        <source>Edit tuning…</source>
        <translation>Изменить строй…</translation>
    </message>
    <message>
        <source>New tuning…</source>
        <translation>Новый строй…</translation>
    </message>
    <message>
        <source>New tuning</source>
        <translation>Новый строй</translation>
    </message>
    <message>
        <source>Edit tuning</source>
        <translation>Изменение строя</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>%1 (my copy)</source>
        <translation>%1 (моя копия)</translation>
    </message>
    <message>
        <source>Hole</source>
        <translation>Отверстие</translation>
    </message>
    <message>
        <source>Blow valve</source>
        <translation>Клапан выдоха</translation>
    </message>
    <message>
        <source>Draw valve</source>
        <translation>Клапан вдоха</translation>
    </message>
    <message>
        <source>Half-valve all</source>
        <translation>Полуклапаны везде</translation>
    </message>
    <message>
        <source>Valve all</source>
        <translation>Клапаны везде</translation>
    </message>
    <message>
        <source>No valves</source>
        <translation>Без клапанов</translation>
    </message>
    <message>
        <source>Add hole</source>
        <translation>Добавить отверстие</translation>
    </message>
    <message>
        <source>Remove hole</source>
        <translation>Убрать отверстие</translation>
    </message>
    <message>
        <source>Save as new</source>
        <translation>Сохранить как новый</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Hole %1, blow reed</source>
        <translation>Отверстие %1, язычок выдоха</translation>
    </message>
    <message>
        <source>Hole %1, draw reed</source>
        <translation>Отверстие %1, язычок вдоха</translation>
    </message>
    <message>
        <source>Hole %1, blow reed valve</source>
        <translation>Отверстие %1, клапан язычка выдоха</translation>
    </message>
    <message>
        <source>Hole %1, draw reed valve</source>
        <translation>Отверстие %1, клапан язычка вдоха</translation>
    </message>
    <message>
        <source>%1, practice target</source>
        <extracomment>a cell&apos;s spoken label, then that it is the bend trainer&apos;s target</extracomment>
        <translation>%1, цель упражнения</translation>
    </message>
    <message>
        <source>%1 s</source>
        <extracomment>a duration in seconds</extracomment>
        <translation>%1 с</translation>
    </message>
    <message>
        <source>Target not reached.</source>
        <translation>Цель не достигнута.</translation>
    </message>
    <message>
        <source>Reached in %1, not held.</source>
        <translation>Достигнута за %1, не удержана.</translation>
    </message>
    <message>
        <source>Reached in %1, held %2, longest run %3, mean %4 ct, spread %5 ct.</source>
        <extracomment>time to reach, time held, longest run, mean deviation, its spread</extracomment>
        <translation>Достигнута за %1, удержана %2, дольше всего подряд %3, в среднем %4 ц, разброс %5 ц.</translation>
    </message>
    <message>
        <source>Hole 1 draw: −½ and back</source>
        <translation>1-е отверстие, вдох: −½ и обратно</translation>
    </message>
    <message>
        <source>Hole 2 draw: −½, −1 and back</source>
        <translation>2-е отверстие, вдох: −½, −1 и обратно</translation>
    </message>
    <message>
        <source>Hole 3 draw: −½, −1, −1½ and back</source>
        <translation>3-е отверстие, вдох: −½, −1, −1½ и обратно</translation>
    </message>
    <message>
        <source>Hole 4 draw: −½ and back</source>
        <translation>4-е отверстие, вдох: −½ и обратно</translation>
    </message>
    <message>
        <source>High blow bends: 8, 9 and 10</source>
        <translation>Верхние бенды на выдохе: 8, 9 и 10</translation>
    </message>
    <message>
        <source>The practice history is damaged. Practice goes on without it; the file is kept as it is.</source>
        <translation>История занятий повреждена. Занятие продолжится без неё; файл оставлен как есть.</translation>
    </message>
    <message>
        <source>The practice history is in use by another program. Practice goes on without it.</source>
        <translation>История занятий занята другой программой. Занятие продолжится без неё.</translation>
    </message>
    <message>
        <source>The practice history cannot be written here. Practice goes on without it.</source>
        <translation>Историю занятий здесь нельзя записать. Занятие продолжится без неё.</translation>
    </message>
    <message>
        <source>The practice history comes from a newer version of Reedwise. Practice goes on without it; the file is kept as it is.</source>
        <translation>История занятий записана более новой версией Reedwise. Занятие продолжится без неё; файл оставлен как есть.</translation>
    </message>
    <message>
        <source>Could not save the attempt: the disk is full.</source>
        <translation>Не удалось сохранить попытку: диск заполнен.</translation>
    </message>
    <message>
        <source>Could not save the attempt to the practice history.</source>
        <translation>Не удалось сохранить попытку в историю занятий.</translation>
    </message>
    <message>
        <source>On target</source>
        <translation>Точно в цель</translation>
    </message>
    <message>
        <source>Above target</source>
        <translation>Выше цели</translation>
    </message>
    <message>
        <source>Below target</source>
        <translation>Ниже цели</translation>
    </message>
    <message>
        <source>+100 ct</source>
        <translation>+100 ц</translation>
    </message>
    <message>
        <source>Practise this note</source>
        <translation>Практиковать эту ноту</translation>
    </message>
    <message>
        <source>Hole %1, %2, %3</source>
        <extracomment>hole number, row, note with octave</extracomment>
        <translation>Отверстие %1, %2, %3</translation>
    </message>
    <message>
        <source>Practise</source>
        <translation>Упражнение</translation>
    </message>
    <message>
        <source>No target</source>
        <translation>Без цели</translation>
    </message>
    <message>
        <source>Drill</source>
        <translation>Серия</translation>
    </message>
    <message>
        <source>No drill</source>
        <translation>Без серии</translation>
    </message>
    <message>
        <source>Choose a note to practise from the list, from a cell&apos;s menu, or with T on a focused cell.</source>
        <translation>Выберите ноту для упражнения в списке, в меню клетки или клавишей T на выбранной клетке.</translation>
    </message>
    <message>
        <source>Target %1 of %2: hold it for %3.</source>
        <translation>Цель %1 из %2: удержите её %3.</translation>
    </message>
    <message>
        <source>Target: %1. Play and hold it.</source>
        <translation>Цель: %1. Сыграйте и удержите её.</translation>
    </message>
    <message>
        <source>Resume trace</source>
        <translation>Продолжить график</translation>
    </message>
    <message>
        <source>Pause trace</source>
        <translation>Остановить график</translation>
    </message>
    <message>
        <source>Save trace…</source>
        <translation>Сохранить график…</translation>
    </message>
    <message>
        <source>Play target</source>
        <translation>Сыграть цель</translation>
    </message>
    <message>
        <source>Progress…</source>
        <translation>Успехи…</translation>
    </message>
    <message>
        <source>Clear target</source>
        <translation>Убрать цель</translation>
    </message>
    <message>
        <source>Bend ladder</source>
        <translation>Лестница бендов</translation>
    </message>
    <message>
        <source>Pitch trace</source>
        <translation>График высоты</translation>
    </message>
    <message>
        <source>Space pauses and resumes the trace.</source>
        <translation>Пробел останавливает и продолжает график.</translation>
    </message>
    <message>
        <source>Save trace</source>
        <translation>Сохранить график</translation>
    </message>
    <message>
        <source>Could not save the trace.</source>
        <translation>Не удалось сохранить график.</translation>
    </message>
    <message>
        <source>Progress: %1</source>
        <translation>Успехи: %1</translation>
    </message>
    <message>
        <source>Best and median hold per day</source>
        <translation>Лучшее и медианное удержание по дням</translation>
    </message>
    <message>
        <source>%1: best %2, median %3, attempts: %4</source>
        <extracomment>a day, its best hold, its median hold, the number of attempts</extracomment>
        <translation>%1: лучшее %2, медиана %3, попыток: %4</translation>
    </message>
    <message>
        <source>No attempts yet.</source>
        <translation>Попыток пока нет.</translation>
    </message>
    <message>
        <source>Export CSV…</source>
        <translation>Экспорт в CSV…</translation>
    </message>
    <message>
        <source>Export practice history</source>
        <translation>Экспорт истории занятий</translation>
    </message>
    <message>
        <source>CSV file (*.csv)</source>
        <translation>Файл CSV (*.csv)</translation>
    </message>
    <message>
        <source>Could not export the history.</source>
        <translation>Не удалось экспортировать историю.</translation>
    </message>
    <message>
        <source>Notes %1; target %2; reached: %3.</source>
        <extracomment>the ladder&apos;s notes from low to high, the target, the notes reached in this attempt</extracomment>
        <translation>Ноты %1; цель %2; достигнуты: %3.</translation>
    </message>
    <message>
        <source>none</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>Shortcut: %1</source>
        <translation>Сочетание клавиш: %1</translation>
    </message>
    <message>
        <source>Scale notes</source>
        <translation>Ноты лада</translation>
    </message>
    <message>
        <source>Saved as %1.</source>
        <translation>Сохранено как %1.</translation>
    </message>
    <message>
        <source>--%1 does not go with --export.</source>
        <translation>--%1 не сочетается с --export.</translation>
    </message>
    <message>
        <source>--%1 works only with --tab.</source>
        <translation>--%1 действует только вместе с --tab.</translation>
    </message>
    <message>
        <source>Could not read &quot;%1&quot;: %2</source>
        <extracomment>a file that cannot be read, and why</extracomment>
        <translation>Не удалось прочитать «%1»: %2</translation>
    </message>
    <message>
        <source>Check and print a tab; - reads standard input.</source>
        <translation>Проверить и вывести табулатуру; «-» — со стандартного ввода.</translation>
    </message>
    <message>
        <source>A tab from a file; - is standard input.</source>
        <translation>Табулатура из файла; «-» — стандартный ввод.</translation>
    </message>
    <message>
        <source>Re-tab in position N (by degrees).</source>
        <translation>Переложить табулатуру в позицию N (по ступеням).</translation>
    </message>
    <message>
        <source>Re-tab for a harp in key K.</source>
        <translation>Переложить на гармонику в тональности K.</translation>
    </message>
    <message>
        <source>Re-tab for another tuning.</source>
        <translation>Переложить на другой строй.</translation>
    </message>
    <message>
        <source>Re-tab for another register.</source>
        <translation>Переложить на другой регистр.</translation>
    </message>
    <message>
        <source>When re-tabbing, keep the notes or the degrees.</source>
        <translation>При переложении сохранить ноты (notes) или ступени (degrees).</translation>
    </message>
    <message>
        <source>Print the notes instead of the tab.</source>
        <translation>Вывести ноты вместо табулатуры.</translation>
    </message>
    <message>
        <source>Write blows with a plus sign: +4.</source>
        <translation>Писать выдох со знаком «+»: +4.</translation>
    </message>
    <message>
        <source>--tab and --tab-file exclude each other.</source>
        <translation>--tab и --tab-file исключают друг друга.</translation>
    </message>
    <message>
        <source>--to-position does not go with --keep notes: the position then follows from the harp key.</source>
        <translation>--to-position не сочетается с --keep notes: позиция тогда следует из тональности гармоники.</translation>
    </message>
    <message>
        <source>Notes this harp lacks: %1; they are written in brackets, [Bb3].</source>
        <extracomment>how many notes a re-tab marked as missing from the target harp</extracomment>
        <translation>Нот, которых нет на этой гармонике: %1; они записаны в скобках, [Bb3].</translation>
    </message>
    <message>
        <source>%1, %2, degree %3, %4</source>
        <extracomment>the cell&apos;s tab in words, note with octave, scale degree, tonal role</extracomment>
        <translation>%1, %2, ступень %3, %4</translation>
    </message>
    <message>
        <source>%1, %2, outside scale</source>
        <extracomment>the cell&apos;s tab in words, note with octave</extracomment>
        <translation>%1, %2, вне лада</translation>
    </message>
    <message>
        <source>%1, degree %2, %3, not on this harp</source>
        <extracomment>note with octave, scale degree, tonal role</extracomment>
        <translation>%1, ступень %2, %3, нет на гармонике</translation>
    </message>
    <message>
        <source>%1, degree %2, %3, %4</source>
        <extracomment>note with octave, scale degree, tonal role, the note&apos;s tab in words</extracomment>
        <translation>%1, ступень %2, %3, %4</translation>
    </message>
    <message>
        <source>No errors</source>
        <extracomment>how many errors a tab has, and the first of them</extracomment>
        <translation>Ошибок нет</translation>
    </message>
    <message>
        <source>Errors: %1. %2</source>
        <translation>Ошибок: %1. %2</translation>
    </message>
    <message>
        <source>%1 blow</source>
        <translation>%1, выдох</translation>
    </message>
    <message>
        <source>%1 draw</source>
        <translation>%1, вдох</translation>
    </message>
    <message>
        <source>%1 blow, half-step bend</source>
        <translation>%1, выдох, бенд на полтона</translation>
    </message>
    <message>
        <source>%1 blow, whole-step bend</source>
        <translation>%1, выдох, бенд на тон</translation>
    </message>
    <message>
        <source>%1 blow, step-and-a-half bend</source>
        <translation>%1, выдох, бенд на полтора тона</translation>
    </message>
    <message>
        <source>%1 draw, half-step bend</source>
        <translation>%1, вдох, бенд на полтона</translation>
    </message>
    <message>
        <source>%1 draw, whole-step bend</source>
        <translation>%1, вдох, бенд на тон</translation>
    </message>
    <message>
        <source>%1 draw, step-and-a-half bend</source>
        <translation>%1, вдох, бенд на полтора тона</translation>
    </message>
    <message>
        <source>%1 overblow</source>
        <translation>%1, оверблоу</translation>
    </message>
    <message>
        <source>%1 overdraw</source>
        <translation>%1, овердроу</translation>
    </message>
    <message>
        <source>%1 blow, slider pressed</source>
        <translation>%1, выдох, слайдер нажат</translation>
    </message>
    <message>
        <source>%1 draw, slider pressed</source>
        <translation>%1, вдох, слайдер нажат</translation>
    </message>
    <message>
        <source>no such hole</source>
        <translation>нет такого отверстия</translation>
    </message>
    <message>
        <source>no such bend on this hole and tuning</source>
        <translation>на этом отверстии и строе нет такого бенда</translation>
    </message>
    <message>
        <source>no such overbend here, or overbends are off</source>
        <translation>здесь нет такого овербенда, или овербенды выключены</translation>
    </message>
    <message>
        <source>a slide sign, but the slider is off</source>
        <translation>знак слайдера, а слайдер выключен</translation>
    </message>
    <message>
        <source>not a tab symbol</source>
        <translation>такого знака табулатуры нет</translation>
    </message>
    <message>
        <source>the chord has no closing parenthesis</source>
        <translation>аккорд не закрыт скобкой</translation>
    </message>
    <message>
        <source>Harmonica tab instead of note names.</source>
        <translation>Табулатура вместо названий нот.</translation>
    </message>
    <message>
        <source>--degrees and --tab-labels exclude each other.</source>
        <translation>--degrees и --tab-labels исключают друг друга.</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Табулатура</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Ноты</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Ошибки</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Играть</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Re-tab</source>
        <translation>Переложить</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>degrees</source>
        <translation>ступени</translation>
    </message>
    <message>
        <source>notes</source>
        <translation>ноты</translation>
    </message>
    <message>
        <source>Could not save the tuning: %1.</source>
        <translation>Не удалось сохранить строй: %1.</translation>
    </message>
    <message>
        <source>A shared setup (.reedwise.json) to open in the window: the program asks whether to apply it.</source>
        <translation>Общая настройка (.reedwise.json), которую открыть в окне: программа спросит, применить ли её.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; opens only in the window; to export its chart, give it as --setup %1.</source>
        <translation>«%1» открывается только в окне; чтобы выгрузить схему этой настройки, укажите --setup %1.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; opens only in the window; it does not go with --tab or --tab-file.</source>
        <translation>«%1» открывается только в окне и не сочетается с --tab и --tab-file.</translation>
    </message>
    <message>
        <source>%1 draw, valved bend</source>
        <translation>%1, вдох, клапанный бенд</translation>
    </message>
    <message>
        <source>%1 blow, valved bend</source>
        <translation>%1, выдох, клапанный бенд</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>Изменить…</translation>
    </message>
    <message>
        <source>New…</source>
        <translation>Новый…</translation>
    </message>
    <message>
        <source>Slider reeds</source>
        <translation>Язычки слайдера</translation>
    </message>
    <message>
        <source>Slider blow</source>
        <translation>Слайдер, выдох</translation>
    </message>
    <message>
        <source>Slider draw</source>
        <translation>Слайдер, вдох</translation>
    </message>
    <message>
        <source>Hole %1, slider blow reed</source>
        <translation>Отверстие %1, язычок слайдера, выдох</translation>
    </message>
    <message>
        <source>Hole %1, slider draw reed</source>
        <translation>Отверстие %1, язычок слайдера, вдох</translation>
    </message>
    <message>
        <source>A tuning file of your own; the chart or the tab uses its tuning.</source>
        <translation>Файл своего строя; таблица или табулатура строится для него.</translation>
    </message>
    <message>
        <source>The practice history cannot be opened: its part of Reedwise is missing or damaged. Practice goes on without it; reinstall Reedwise to keep it.</source>
        <translation>Историю занятий не открыть: её часть Reedwise отсутствует или повреждена. Занятие продолжится без неё; чтобы её вести, переустановите Reedwise.</translation>
    </message>
    <message>
        <source>Printing is not available: its part of Reedwise (%1) is missing or damaged. Reinstall Reedwise to print; exporting the chart still works.</source>
        <translation>Печать недоступна: её часть Reedwise (%1) отсутствует или повреждена. Чтобы печатать, переустановите Reedwise; экспорт схемы по-прежнему работает.</translation>
    </message>
    <message>
        <source>its SVG part of Reedwise (%1) is missing or damaged; reinstall Reedwise, or save as PDF or PNG</source>
        <translation>её часть Reedwise для SVG (%1) отсутствует или повреждена; переустановите Reedwise или сохраните в PDF или PNG</translation>
    </message>
</context>
<context>
    <name>Tunings</name>
    <message>
        <source>Richter · blues</source>
        <translation>Richter · блюзовый</translation>
    </message>
    <message>
        <source>Solo · 12 holes, no slider</source>
        <translation>Solo · 12 отверстий, без слайдера</translation>
    </message>
    <message>
        <source>Solo · 10 holes</source>
        <translation>Solo · 10 отверстий</translation>
    </message>
</context>
</TS>

#include "l10n/app_strings.h"

#include "l10n/deployment_settings.h"
#include "l10n/interface_language.h"

namespace reedwise {

namespace {

QHash<QString, QString> buildTranslations() {
    const QString name = partnerSiteName();
    return {
        {QStringLiteral("Гарм."), QStringLiteral("Harp")},                                      // 1
        {QStringLiteral("Строй"), QStringLiteral("Tuning")},                                    // 2
        {QStringLiteral("Позиция"), QStringLiteral("Position")},                                // 3
        {QStringLiteral("Тоника"), QStringLiteral("Tonic")},                                    // 4
        {QStringLiteral("Лад"), QStringLiteral("Scale")},                                       // 5
        {QStringLiteral("Слайдер"), QStringLiteral("Slider")},                                  // 6
        {QStringLiteral("Остановить лад"), QStringLiteral("Stop scale")},                       // 7
        {QStringLiteral("Проиграть лад сверху вниз"), QStringLiteral("Play scale descending")}, // 8
        {QStringLiteral("Проиграть лад снизу вверх"), QStringLiteral("Play scale ascending")},  // 9
        {QStringLiteral("Настройки"), QStringLiteral("Settings")},                // 10
        {QStringLiteral("Регистр"), QStringLiteral("Register")},                  // 11
        {QStringLiteral("Бенды"), QStringLiteral("Bends")},                       // 12
        {QStringLiteral("Овербенды"), QStringLiteral("Overbends")},               // 13
        {QStringLiteral("Ступени"), QStringLiteral("Degrees")},                   // 14
        {QStringLiteral("Только ноты лада"), QStringLiteral("Scale notes only")}, // 15
        {QStringLiteral("Просим "), QStringLiteral("Please ")},                   // 16
        {QStringLiteral("поддержать"), QStringLiteral("support")},                // 17
        {QStringLiteral(" разработчика и сайт ") + name + QStringLiteral("."),
         QStringLiteral(" the developer and ") + name + QStringLiteral(".")},   // 18
        {QStringLiteral("Слайдер нажат"), QStringLiteral("Slider pressed")},    // 19
        {QStringLiteral("Слайдер отпущен"), QStringLiteral("Slider released")}, // 20
        {QStringLiteral("Бендометр"), QStringLiteral("Bendometer")},            // 21
        {QStringLiteral("Включить звук"), QStringLiteral("Unmute")},            // 22
        {QStringLiteral("Выключить звук"), QStringLiteral("Mute")},             // 23
        {QStringLiteral("Настройки недоступны. Изменения будут действовать в этом сеансе."),
         QStringLiteral("Settings are unavailable. Changes will apply for this session.")}, // 24
        {QStringLiteral("Не удалось сохранить настройки. Текущий выбор продолжит работать."),
         QStringLiteral(
             "Could not save settings. Your current selection will remain active.")}, // 25
        {QStringLiteral("Не удалось воспроизвести звук. Проверьте устройство вывода звука и "
                        "попробуйте ещё раз."),
         QStringLiteral(
             "Could not play audio. Check your audio output device and try again.")}, // 26
        {QStringLiteral("Не удалось открыть ") + name + QStringLiteral("."),
         QStringLiteral("Could not open ") + name + QStringLiteral(".")}, // 27
        {QStringLiteral("Не удалось открыть страницу поддержки."),
         QStringLiteral("Could not open the support page.")},                    // 28
        {QStringLiteral("Тоника · T"), QStringLiteral("Tonic · T")},             // 29
        {QStringLiteral("Субдоминанта · S"), QStringLiteral("Subdominant · S")}, // 30
        {QStringLiteral("Доминанта · D"), QStringLiteral("Dominant · D")},       // 31
        {QStringLiteral("Нота лада"), QStringLiteral("Scale tone")},             // 32
        {QStringLiteral("Ионийский · мажор"), QStringLiteral("Ionian · major")}, // 33
        {QStringLiteral("Эолийский · натуральный минор"),
         QStringLiteral("Aeolian · natural minor")},                               // 34
        {QStringLiteral("Минорный блюз"), QStringLiteral("Minor blues")},          // 35
        {QStringLiteral("Дорийский"), QStringLiteral("Dorian")},                   // 36
        {QStringLiteral("Фригийский"), QStringLiteral("Phrygian")},                // 37
        {QStringLiteral("Лидийский"), QStringLiteral("Lydian")},                   // 38
        {QStringLiteral("Миксолидийский"), QStringLiteral("Mixolydian")},          // 39
        {QStringLiteral("Локрийский"), QStringLiteral("Locrian")},                 // 40
        {QStringLiteral("Хроматический"), QStringLiteral("Chromatic")},            // 41
        {QStringLiteral("Гармонический минор"), QStringLiteral("Harmonic minor")}, // 42
        {QStringLiteral("Мелодический минор · джазовый"),
         QStringLiteral("Melodic minor · jazz")},                                     // 43
        {QStringLiteral("Мажорная пентатоника"), QStringLiteral("Major pentatonic")}, // 44
        {QStringLiteral("Минорная пентатоника"), QStringLiteral("Minor pentatonic")}, // 45
        {QStringLiteral("Мажорный блюз"), QStringLiteral("Major blues")},             // 46
        {QStringLiteral("Гармонический мажор"), QStringLiteral("Harmonic major")},    // 47
        {QStringLiteral("Цыганский · минор ♯4"), QStringLiteral("Gypsy · minor ♯4")}, // 48
        {QStringLiteral("Персидский"), QStringLiteral("Persian")},                    // 49
        {QStringLiteral("Richter · блюзовый"), QStringLiteral("Richter · blues")},    // 50
        {QStringLiteral("Solo · 12 отверстий, без слайдера"),
         QStringLiteral("Solo · 12 holes, no slider")},                                        // 51
        {QStringLiteral("Solo · 10 отверстий"), QStringLiteral("Solo · 10 holes")},            // 52
        {QStringLiteral("Выдох"), QStringLiteral("Blow")},                                     // 53
        {QStringLiteral("Вдох"), QStringLiteral("Draw")},                                      // 54
        {QStringLiteral("Выдох со слайдером"), QStringLiteral("Blow with slider")},            // 55
        {QStringLiteral("Вдох со слайдером"), QStringLiteral("Draw with slider")},             // 56
        {QStringLiteral("Оверблоу"), QStringLiteral("Overblow")},                              // 57
        {QStringLiteral("Овердроу"), QStringLiteral("Overdraw")},                              // 58
        {QStringLiteral("Опорная частота A4 (ля)"), QStringLiteral("A4 reference frequency")}, // 59
        {QStringLiteral("Частота, Гц"), QStringLiteral("Frequency, Hz")},                      // 60
        {QStringLiteral("Отмена"), QStringLiteral("Cancel")},                                  // 61
        {QStringLiteral("Сохранить"), QStringLiteral("Save")},                                 // 62
        {QStringLiteral("Калибровка"), QStringLiteral("Calibration")},                         // 63
        {QStringLiteral("Сыграйте и удерживайте ноту C (до) в любой октаве."),
         QStringLiteral("Play and hold a C note in any octave.")},                     // 64
        {QStringLiteral("Эталон звучит"), QStringLiteral("Reference playing")},        // 65
        {QStringLiteral("Ноты нет на схеме"), QStringLiteral("Note outside diagram")}, // 66
        {QStringLiteral("Точно"), QStringLiteral("In tune")},                          // 67
        {QStringLiteral("Ниже"), QStringLiteral("Flat")},                              // 68
        {QStringLiteral("Выше"), QStringLiteral("Sharp")},                             // 69
        {QStringLiteral("+50 ц"), QStringLiteral("+50 ct")},                           // 70
        {QStringLiteral("Не удалось получить звук с микрофона. Попробуйте включить его снова."),
         QStringLiteral("Could not capture microphone audio. Try turning it on again.")}, // 71
        {QStringLiteral(
             "Нет доступа к микрофону. Разрешите его в настройках приложения и попробуйте снова."),
         QStringLiteral(
             "Microphone access denied. Allow it in the app settings and try again.")}, // 72
        {QStringLiteral("Не удалось включить микрофон. Проверьте доступ и устройство ввода."),
         QStringLiteral(
             "Could not start the microphone. Check permissions and your input device.")}, // 73
        {QStringLiteral("Не удалось освободить микрофон. Попробуйте ещё раз."),
         QStringLiteral("Could not release the microphone. Try again.")}, // 74
        // Bendometer panel and its dialogs.
        {QStringLiteral("Гц"), QStringLiteral("Hz")},
        {QStringLiteral("ц"), QStringLiteral("ct")},
        {QStringLiteral("A4 (ля) · "), QStringLiteral("A4 · ")},
        {QStringLiteral("Введите частоту от 45 до 4000 Гц"),
         QStringLiteral("Enter a frequency from 45 to 4000 Hz")},
        {QStringLiteral("Нота"), QStringLiteral("Note")},
        {QStringLiteral("Отклонение"), QStringLiteral("Deviation")},
        {QStringLiteral("Точность"), QStringLiteral("Accuracy")},
        {QStringLiteral("Шкала точности"), QStringLiteral("Accuracy scale")},
        // Piano keyboard, settings sheet and links.
        {QStringLiteral("Ступень "), QStringLiteral("Degree ")},
        {QStringLiteral("Язык"), QStringLiteral("Language")},
        {QStringLiteral("Версия "), QStringLiteral("Version ")},
        {QStringLiteral("Закрыть"), QStringLiteral("Close")},
        {QStringLiteral("Клавиатура фортепиано"), QStringLiteral("Piano keyboard")},
        // The app bar's back button and the command line.
        {QStringLiteral("Назад"), QStringLiteral("Back")},
        {QStringLiteral("Reedwise — схемы, лады и бендометр для диатонической губной гармошки."),
         QStringLiteral(
             "Reedwise — diagrams, scales and a bend meter for the diatonic harmonica.")},
        {QStringLiteral("Подробности: %1 --help"),
         QStringLiteral("Try '%1 --help' for more information.")},
        {QStringLiteral("лишний аргумент «%1»."), QStringLiteral("unexpected argument '%1'.")},
        {QStringLiteral("Reedwise уже запущен, но не отвечает.\n"),
         QStringLiteral("Reedwise is already running but does not answer.\n")},
        {QStringLiteral("Reedwise: работает без защиты от второго запуска (%1)\n"),
         QStringLiteral("Reedwise: running without the single-instance guard (%1)\n")},
        // Printed and exported position charts.
        {QStringLiteral("Гармоника %1"), QStringLiteral("%1 harp")},
        {QStringLiteral("%1 позиция"), QStringLiteral("Position %1")},
        {QStringLiteral("Не удалось сохранить схему %1: %2"),
         QStringLiteral("Could not save the chart %1: %2")},
        {QStringLiteral("нечего сохранять"), QStringLiteral("nothing to save")},
        {QStringLiteral("ошибка записи"), QStringLiteral("write error")},
        {QStringLiteral("Недопустимое значение --%1: «%2». Допустимые: %3."),
         QStringLiteral("Invalid value for --%1: \"%2\". Valid: %3.")},
        {QStringLiteral("Не указан файл для --export."),
         QStringLiteral("No file given for --export.")},
        {QStringLiteral("Неизвестный формат файла «%1»: нужен .pdf, .svg или .png."),
         QStringLiteral("Unknown file format \"%1\": use .pdf, .svg or .png.")},
        {QStringLiteral("Папки «%1» нет."), QStringLiteral("The folder \"%1\" does not exist.")},
        {QStringLiteral("--position, --positions и --tonic исключают друг друга."),
         QStringLiteral("--position, --positions and --tonic exclude each other.")},
        {QStringLiteral("Сохранить схему позиции в файл (PDF, SVG или PNG) без окна."),
         QStringLiteral("Save a position chart to a file (PDF, SVG or PNG) without a window.")},
        {QStringLiteral("Тональность гармоники для схемы."),
         QStringLiteral("Harp key of the chart.")},
        {QStringLiteral("Строй гармоники (идентификатор)."),
         QStringLiteral("Harp tuning (its id).")},
        {QStringLiteral("Регистр гармоники."), QStringLiteral("Harp register.")},
        {QStringLiteral("Позиция, 1–12."), QStringLiteral("Position, 1–12.")},
        {QStringLiteral("Несколько позиций: по странице PDF или по файлу на каждую."),
         QStringLiteral("Several positions: one PDF page or one file each.")},
        {QStringLiteral("Тоника лада; позиция следует из неё."),
         QStringLiteral("Tonic of the scale; the position follows from it.")},
        {QStringLiteral("Лад (идентификатор)."), QStringLiteral("Scale (its id).")},
        {QStringLiteral("Показать слайдер."), QStringLiteral("Show the slider.")},
        {QStringLiteral("Ступени вместо названий нот."),
         QStringLiteral("Scale degrees instead of note names.")},
        {QStringLiteral("Без бендов."), QStringLiteral("Without bends.")},
        {QStringLiteral("С овербендами."), QStringLiteral("With overbends.")},
        {QStringLiteral("Только ноты лада."), QStringLiteral("Scale notes only.")},
        {QStringLiteral("Добавить клавиатуру фортепиано."),
         QStringLiteral("Add the piano keyboard.")},
        {QStringLiteral("Язык текстов схемы."), QStringLiteral("Language of the chart's texts.")},
        {QStringLiteral("Печать схемы…"), QStringLiteral("Print chart…")},
        {QStringLiteral("Экспорт схемы…"), QStringLiteral("Export chart…")},
        {QStringLiteral("Экспорт схемы"), QStringLiteral("Export chart")},
        {QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("PDF document (*.pdf)")},
        {QStringLiteral("Рисунок SVG (*.svg)"), QStringLiteral("SVG image (*.svg)")},
        {QStringLiteral("Рисунок PNG (*.png)"), QStringLiteral("PNG image (*.png)")},
        {QStringLiteral("--%1 действует только вместе с --export."),
         QStringLiteral("--%1 works only together with --export.")},
        {QStringLiteral("Сохранённые настройки недоступны, схема строится по умолчанию: %1"),
         QStringLiteral("Stored settings are unavailable; the chart uses the defaults: %1")},
        // Scale panel.
        {QStringLiteral("ступень"), QStringLiteral("degree")},
    };
}

// A language subtag: "ru" in "ru", "ru-RU", "ru_UA.UTF-8".
QString languageSubtag(const QString& locale) {
    qsizetype end = 0;
    while (end < locale.size() && locale[end].isLetter()) {
        ++end;
    }
    return locale.left(end).toLower();
}

} // namespace

const QHash<QString, QString>& translations() {
    static const QHash<QString, QString> table = buildTranslations();
    return table;
}

bool isRussian(const QLocale& context) {
    return context.language() == QLocale::Russian;
}

bool isRussian(const InterfaceLanguage& context) {
    return isRussian(context.locale());
}

QString uiText(const QLocale& context, const QString& russian,
               const std::optional<QString>& english) {
    if (isRussian(context)) {
        return russian;
    }
    if (english) {
        return *english;
    }
    return translations().value(russian, russian);
}

QString uiText(const InterfaceLanguage& context, const QString& russian,
               const std::optional<QString>& english) {
    return uiText(context.locale(), russian, english);
}

QLocale resolveLocale(AppLanguage language, const QStringList& preferredLanguages) {
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    switch (language) {
    case AppLanguage::ru:
        return russian;
    case AppLanguage::en:
        return english;
    case AppLanguage::system:
        break;
    }
    // Only the first preference counts: a later Russian entry does not make the interface Russian.
    if (!preferredLanguages.isEmpty() &&
        languageSubtag(preferredLanguages.first()) == QLatin1String("ru")) {
        return russian;
    }
    return english;
}

} // namespace reedwise

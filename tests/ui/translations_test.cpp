// The translations the program installs for the user's language, and the window's texts going through
// them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTranslator>
#include <QXmlStreamReader>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "ui/about_window.h"
#include "ui/convert_dialog.h"
#include "ui/translations.h"
#include "ui_fixture.h"

namespace tarvin::test {
namespace {

// Qt's own texts, as its message boxes and file dialogs show them, follow the language: from Debian's Qt
// translations for Russian and German, untouched in English and in the C locale.
TEST(Translations, QtsOwnTextsFollowTheLanguage)
{
    struct Case {
        const char* locale;
        const char* cancel;  // the button text Qt's dialogs show
    };
    for (const Case& c :
         {Case{"ru_RU", "Отмена"}, Case{"de_DE", "Abbrechen"}, Case{"en_US", "Cancel"}, Case{"C", "Cancel"}}) {
        SCOPED_TRACE(c.locale);
        const QList<QTranslator*> installed = installTranslations(application(), QLocale(c.locale));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel));
        for (QTranslator* translator : installed) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
}

// The translators of a locale, installed while it lives.
class InstalledTranslations {
public:
    explicit InstalledTranslations(const QLocale& locale) : installed_(installTranslations(application(), locale)) { }
    ~InstalledTranslations()
    {
        for (QTranslator* translator : installed_) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    InstalledTranslations(const InstalledTranslations&) = delete;
    InstalledTranslations& operator=(const InstalledTranslations&) = delete;

private:
    QList<QTranslator*> installed_;
};

struct Message {
    QString context;
    QString source;
    QStringList translations;  // one, or each plural form of a text counted by %n
    bool finished = false;
};

// The messages of a .ts file as lupdate writes them; a "\r" is written as <byte value="xd"/>.
std::vector<Message> readTs(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    std::vector<Message> messages;
    QString context;
    QString* text = nullptr;
    bool numerus = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                messages.push_back({context, {}, {}, true});
                numerus = false;
            } else if (name == QLatin1String("source")) {
                text = &messages.back().source;
            } else if (name == QLatin1String("translation")) {
                messages.back().translations = {QString()};
                text = &messages.back().translations.back();
                messages.back().finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            } else if (name == QLatin1String("numerusform")) {
                // The forms in place of the blanks between them.
                if (!std::exchange(numerus, true))
                    messages.back().translations.clear();
                messages.back().translations.push_back(QString());
                text = &messages.back().translations.back();
            } else if (name == QLatin1String("byte") && text != nullptr) {
                // "xd": the byte's code in hexadecimal.
                text->append(QChar(xml.attributes().value(QLatin1String("value")).mid(1).toUInt(nullptr, 16)));
            }
        } else if (xml.isCharacters() && text != nullptr) {
            text->append(xml.text());
        } else if (xml.isEndElement()
                   && (xml.name() == QLatin1String("source") || xml.name() == QLatin1String("translation")
                       || xml.name() == QLatin1String("numerusform"))) {
            text = nullptr;
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

QString tsPath(const QString& language)
{
    return QStringLiteral(TARVIN_TRANSLATIONS_DIR "/tarvin_%1.ts").arg(language);
}

// In English, and where no translation is found, the window shows its texts as written: no translator
// the program installs changes one of them.
TEST(Translations, EnglishShowsEveryTextAsWritten)
{
    const std::vector<Message> messages = readTs(tsPath(QStringLiteral("ru")));
    ASSERT_FALSE(messages.empty());
    for (const char* locale : {"C", "en_US", "en_GB", "fr_FR"}) {
        SCOPED_TRACE(locale);
        const InstalledTranslations installed{QLocale(QString::fromLatin1(locale))};
        for (const Message& m : messages)
            EXPECT_EQ(QCoreApplication::translate(m.context.toUtf8().constData(), m.source.toUtf8().constData())
                          .toStdString(),
                      m.source.toStdString())
                << m.context.toStdString();
    }
}

// Each language translates every text of the other, and each translation keeps what the window fills
// in or acts on: the arguments (%1, ...), the menu's mnemonic and the blanks that join it to a text
// before or after it.
TEST(Translations, EveryTextTranslatedKeepingItsMarks)
{
    static const QRegularExpression argument(QStringLiteral("%[1-9n]"));
    const auto arguments = [](const QString& text) {
        std::multiset<QString> found;
        for (auto match = argument.globalMatch(text); match.hasNext();)
            found.insert(match.next().captured());
        return found;
    };
    const auto mnemonics = [](QString text) { return text.remove(QStringLiteral("&&")).count(QLatin1Char('&')); };
    const auto edges = [](const QString& text) {
        const qsizetype lead = text.size() - QString(text).remove(QRegularExpression(QStringLiteral("^\\s+"))).size();
        const qsizetype trail = text.size() - QString(text).remove(QRegularExpression(QStringLiteral("\\s+$"))).size();
        return std::pair{lead, trail};
    };
    std::map<QString, std::set<std::pair<QString, QString>>> sources;
    const QStringList languages = QStringLiteral(TARVIN_LANGUAGES).split(QLatin1Char(' '));
    ASSERT_FALSE(languages.isEmpty());
    for (const QString& language : languages) {
        SCOPED_TRACE(language.toStdString());
        for (const Message& m : readTs(tsPath(language))) {
            const std::string where = m.context.toStdString() + ": " + m.source.toStdString();
            sources[language].emplace(m.context, m.source);
            EXPECT_TRUE(m.finished && !m.translations.isEmpty()) << where;
            for (const QString& translation : m.translations) {
                EXPECT_FALSE(translation.isEmpty()) << where;
                EXPECT_EQ(arguments(translation), arguments(m.source)) << where;
                EXPECT_EQ(mnemonics(translation), mnemonics(m.source)) << where;
                EXPECT_EQ(edges(translation), edges(m.source)) << where;
            }
        }
    }
    for (const QString& language : languages)
        EXPECT_EQ(sources[language], sources[languages.front()]) << language.toStdString();
}

// Gives every text asked of it back between brackets: a text shown without them never went through
// the translation.
class BracketingTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QStringLiteral("[[") + QString::fromUtf8(source) + QStringLiteral("]]");
    }
};

// Every text that the widget and the widgets, menus and actions inside it show, but for those of the
// controls named in data (names, addresses, colours) and those without a letter ("<", "@").
std::vector<std::pair<QString, QString>> shownTexts(const QWidget& root, const std::set<QString>& data)
{
    std::vector<std::pair<QString, QString>> texts;
    const auto add = [&](const QObject& owner, const QString& text) {
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        if (!data.contains(owner.objectName()) && text.contains(letter))
            texts.emplace_back(owner.objectName(), text);
    };
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.push_back(const_cast<QWidget*>(&root));
    for (const QWidget* widget : widgets) {
        add(*widget, widget->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            add(*label, label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(*button, button->text());
        if (const auto* box = qobject_cast<const QGroupBox*>(widget))
            add(*box, box->title());
        if (const auto* menu = qobject_cast<const QMenu*>(widget))
            add(*menu, menu->title());
        if (const auto* spin = qobject_cast<const QSpinBox*>(widget))
            add(*spin, spin->suffix());
        if (const auto* choice = qobject_cast<const QComboBox*>(widget))
            for (int k = 0; k < choice->count(); ++k)
                add(*choice, choice->itemText(k));
    }
    for (const QAction* action : root.findChildren<QAction*>()) {
        if (action->isSeparator())
            continue;
        add(*action, action->text());
        add(*action, action->toolTip());
    }
    return texts;
}

void expectAllTranslated(const std::vector<std::pair<QString, QString>>& texts)
{
    EXPECT_FALSE(texts.empty());
    for (const auto& [name, text] : texts)
        EXPECT_TRUE(text.startsWith(QLatin1String("[[")) && text.endsWith(QLatin1String("]]")))
            << name.toStdString() << ": " << text.toStdString();
}

class EveryTextTranslated : public WindowTest {
protected:
    EveryTextTranslated() { QCoreApplication::installTranslator(&translator_); }
    ~EveryTextTranslated() override { QCoreApplication::removeTranslator(&translator_); }

private:
    BracketingTranslator translator_;
};

TEST_F(EveryTextTranslated, MainWindow)
{
    expectAllTranslated(shownTexts(start(), {}));
}

TEST_F(EveryTextTranslated, AboutWindow)
{
    const AboutWindow about(&start());
    // The people's names and the links' host names stay as they are.
    expectAllTranslated(shownTexts(about, {"Label3", "Label5", "Label8", "Label9"}));
}

TEST_F(EveryTextTranslated, ConvertDialog)
{
    const ConvertDialog dialog(toolkit, &start());
    // The background's colour is named by its code.
    expectAllTranslated(shownTexts(dialog, {"Background1"}));
}

// The boxes' captions and texts, those of texts/ too, and the dialogs' titles and filters.
TEST_F(EveryTextTranslated, BoxesAndDialogs)
{
    std::vector<std::uint8_t> codes(9, 1);
    MainWindow& f = startWith(animation8(128, 128, false, codes));
    // A full-size animation at its limit takes no copy.
    control<QAction>(f, objectName::duplicateFrame)->trigger();
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    for (const std::string& text : {toolkit.boxes[0].caption, toolkit.boxes[0].text})
        EXPECT_TRUE(text.starts_with("[[") && text.ends_with("]]")) << text;
    toolkit.cancel();
    control<QAction>(f, objectName::addFrame)->trigger();
    ASSERT_EQ(toolkit.dialogs.size(), 1u);
    for (const std::string& text : {toolkit.dialogs[0].title, toolkit.dialogs[0].filter})
        EXPECT_TRUE(text.starts_with("[[") && text.ends_with("]]")) << text;
}

// The translation of an English text of the main window, from a .ts file; none for a text it lacks
// (one added since the translations were last brought up to date).
std::optional<QString> translationOf(const std::vector<Message>& messages, const QString& context,
                                     const QString& source)
{
    for (const Message& m : messages)
        if (m.context == context && m.source == source)
            return m.translations.value(0);
    return std::nullopt;
}

// The texts of the main window's menus, actions, labels and buttons, by object name.
std::map<QString, QString> windowTexts(const MainWindow& window)
{
    std::map<QString, QString> texts;
    for (const QMenu* menu : window.findChildren<QMenu*>())
        texts[menu->objectName() + QStringLiteral(" title")] = menu->title();
    for (const QAction* action : window.findChildren<QAction*>())
        if (!action->objectName().isEmpty() && !action->isSeparator())
            texts[action->objectName()] = action->text();
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts[label->objectName()] = label->text();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts[button->objectName()] = button->text() + QStringLiteral(" | ") + button->toolTip();
    return texts;
}

// As the program starts under LANG=ru_RU.UTF-8 or de_DE.UTF-8: the default locale's translations.
class WindowInLanguage : public WindowTest {
protected:
    ~WindowInLanguage() override { QLocale::setDefault(before_); }
    std::unique_ptr<InstalledTranslations> useLanguage(const char* locale)
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        return std::make_unique<InstalledTranslations>(QLocale());
    }

private:
    QLocale before_;
};

TEST_F(WindowInLanguage, MenusLabelsAndButtonsShowTheTranslations)
{
    struct Case {
        const char* locale;
        const char* language;
        std::vector<std::pair<const char*, const char*>> labels;  // the designed captions
    };
    const Case cases[] = {
        {"ru_RU", "ru", {{"Label1", "Размер:"}, {"Label2", "ШxВ:"}, {"Label4", "Кадр:"}, {"Label11", "Цвета:"}}},
        {"de_DE", "de", {{"Label1", "Größe:"}, {"Label2", "BxH:"}, {"Label4", "Bild:"}, {"Label11", "Farben:"}}},
    };
    const std::map<QString, QString> english = windowTexts(start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const std::vector<Message> messages = readTs(tsPath(QString::fromLatin1(c.language)));
        const auto installed = useLanguage(c.locale);
        const std::map<QString, QString> shown = windowTexts(start());
        for (const auto& [name, text] : c.labels)
            EXPECT_EQ(control<QLabel>(*form, name)->text().toStdString(), text);
        int compared = 0;
        for (const auto& [name, text] : english) {
            // A button's text and tooltip are translated one by one.
            QStringList parts = text.split(QStringLiteral(" | "));
            for (QString& part : parts)
                part = translationOf(messages, QStringLiteral("tarvin::MainWindow"), part).value_or(part);
            if (parts.join(QStringLiteral(" | ")) == text)
                continue;
            ++compared;
            EXPECT_EQ(shown.at(name).toStdString(), parts.join(QStringLiteral(" | ")).toStdString())
                << name.toStdString();
        }
        EXPECT_GT(compared, 20) << "the window's texts were not found in the translation";
    }
}

TEST_F(WindowInLanguage, BoxesShowTheTranslations)
{
    struct Case {
        const char* locale;
        const char* caption;
        const char* text;
    };
    for (const Case& c : {Case{"ru_RU", "Предупреждение:",
                               "Превышен предел кадров:\n\rв полноэкранной анимации может быть\n\rне больше 9 "
                               "кадров.\n\rНекоторые кадры не добавлены"},
                          Case{"de_DE", "Warnung:",
                               "Einzelbildgrenze überschritten:\n\rEine Vollbildanimation darf\n\rhöchstens 9 "
                               "Einzelbilder haben.\n\rEinige Einzelbilder wurden nicht hinzugefügt"}}) {
        SCOPED_TRACE(c.locale);
        const auto installed = useLanguage(c.locale);
        toolkit.boxes.clear();
        MainWindow& f = startWith(animation8(128, 128, false, std::vector<std::uint8_t>(9, 1)));
        control<QAction>(f, objectName::duplicateFrame)->trigger();
        ASSERT_EQ(toolkit.boxes.size(), 1u);
        EXPECT_EQ(toolkit.boxes[0].caption, c.caption);
        EXPECT_EQ(toolkit.boxes[0].text, c.text);
    }
}

}  // namespace
}  // namespace tarvin::test

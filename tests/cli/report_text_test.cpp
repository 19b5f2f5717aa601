// convert's colour names and JSON report without Qt, checked against Qt's, which they replace: the same
// colours for the same words, the same bytes for the same values.

#include <gtest/gtest.h>

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <string>

#include "cli/colour_names.h"
#include "cli/json_out.h"

namespace tarvin::cli {
namespace {

void expectAsQt(const std::string& text)
{
    SCOPED_TRACE(text);
    const QColor qt(QString::fromStdString(text));
    const std::optional<Colour> ours = colourFromName(text);
    ASSERT_EQ(ours.has_value(), qt.isValid() && !text.empty());
    if (ours) {
        EXPECT_EQ(*ours, (Colour{std::uint8_t(qt.red()), std::uint8_t(qt.green()), std::uint8_t(qt.blue())}));
    }
}

TEST(ReportText, ColourNamesAreQtsNames)
{
    for (const QString& name : QColor::colorNames()) {
        expectAsQt(name.toStdString());
        expectAsQt(name.toUpper().toStdString());
    }
    for (const char* text : {"",           "#",          "#abc",          "#ABCDEF",    "#aBc",
                             "#80aabbcc",  "#123456789", "#123456789abc", "#8008007ff", "#800080008000",
                             "#fffffffff", "#12",        "#1234",         "#12345",     "#1234567",
                             "#abcdeg",    "#ABC ",      " #abc",         "Light Blue", " red",
                             "re d",       "\tred",      "red\n",         "notacolour", "transparent",
                             "#zzaabbcc",  "grey50"})
        expectAsQt(text);
}

TEST(ReportText, JsonIsWrittenAsQtWritesIt)
{
    const std::string strings[] = {"plain",
                                   "a\xFF\xFE"
                                   "b",
                                   "x\xC3",
                                   "x\xE2\x82y",
                                   "\xED\xA0\x80z",
                                   "\xC0\xAFz",
                                   "\xF4\x90\x80\x80z",
                                   "\x01\x1F\x7F\"\\/\b\f\n\r\t",
                                   "\xC3\xA9\xF0\x9F\x98\x80",
                                   "\xF0\x9F\x98z"};
    for (const std::string& s : strings) {
        SCOPED_TRACE(s);
        QJsonObject qt;
        qt["s"] = QString::fromLocal8Bit(s.c_str());
        JsonOut ours = JsonOut::object();
        ours.set("s", s);
        EXPECT_EQ(ours.text(), QJsonDocument(qt).toJson(QJsonDocument::Compact).toStdString());
    }
    // Members in the order of their names, numbers in their shortest form, null for what has none.
    const double numbers[] = {39.61, 100.0, 1e-5, 0.5, 1e21, 123456789.25, -0.0, 5.0, 12.3456};
    QJsonObject qt;
    JsonOut ours = JsonOut::object();
    QJsonArray qtList;
    JsonOut ourList = JsonOut::array();
    for (const double d : numbers) {
        qtList.append(d);
        ourList.push(d);
    }
    qt["numbers"] = qtList;
    ours.set("numbers", std::move(ourList));
    qt["b"] = false;
    ours.set("b", false);
    qt["a"] = static_cast<qint64>(1) << 40;
    ours.set("a", std::int64_t{1} << 40);
    qt["exact"] = QJsonValue();
    ours.set("exact", JsonOut::null());
    qt["nested"] = QJsonObject{{"z", 1}, {"y", QJsonArray{}}};
    ours.set("nested", JsonOut::object().set("z", 1).set("y", JsonOut::array()));
    EXPECT_EQ(ours.text(), QJsonDocument(qt).toJson(QJsonDocument::Compact).toStdString());
}

}  // namespace
}  // namespace tarvin::cli

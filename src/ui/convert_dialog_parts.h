#pragma once

// What the convert dialog's layout and its commands share: its choices and how their controls are made.

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "coding/dither.h"
#include "convert/convert.h"

namespace tarvin::convert_dialog_parts {

// The captions here are translated where the dialog shows them, in its context.
//: File dialog filters: translate the descriptions only, keep each "|", pattern and parenthesis
inline constexpr const char* pictureFilter = QT_TRANSLATE_NOOP(
    "tarvin::ConvertDialog", "Pictures (*.gif;*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)|*.gif;"
                             "*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff|Videos (*.mp4;*.webm;*.mkv;"
                             "*.mov;*.avi)|*.mp4;*.webm;*.mkv;*.mov;*.avi|Sprite sheets (*.json)|*.json|All "
                             "files (*)|*");
inline constexpr int defaultZoom = 2;
inline constexpr int largestZoom = 8;
inline constexpr std::chrono::milliseconds defaultProgressDelay{300};

// The entries of the model box, in order.
struct Target {
    const char* caption;
    convert::Model model;
    convert::Colours colours;
};
inline constexpr Target targets[] = {
    {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "CF62 16-bit"), convert::Model::CF62, convert::Colours::Bits16},
    {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "CF62 8-bit"), convert::Model::CF62, convert::Colours::Bits8},
    {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "MC60 palette"), convert::Model::MC60, convert::Colours::Bits16},
};

template <typename Value> struct Choice {
    const char* caption;
    Value value;
};
inline constexpr Choice<convert::Fit> fits[] = {
    {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "Cover"), convert::Fit::Cover},
    {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "Contain"), convert::Fit::Contain},
    {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "Stretch"), convert::Fit::Stretch}};
inline constexpr Choice<convert::Resample> resamples[] = {
    {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "Smooth"), convert::Resample::Smooth},
    {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "Pixel art"), convert::Resample::Nearest}};
inline constexpr Choice<Dither> dithers[] = {{QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "None"), Dither::None},
                                             {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "Ordered"), Dither::Ordered},
                                             {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "Diffuse"), Dither::Diffuse}};
inline constexpr Choice<convert::Keep> keeps[] = {
    {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "The first frames"), convert::Keep::First},
    {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "The whole loop, faster"), convert::Keep::Whole},
    {QT_TRANSLATE_NOOP("tarvin::ConvertDialog", "Ping-pong"), convert::Keep::PingPong}};
// Each picture of a folder or a numbered sequence shows this long unless changed: the phones' pause.
inline constexpr int defaultFrameTime = 150;

template <typename Value, std::size_t N> QComboBox* makeChoice(const char* name, const Choice<Value> (&choices)[N])
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    for (const Choice<Value>& choice : choices)
        box->addItem(QCoreApplication::translate("tarvin::ConvertDialog", choice.caption));
    return box;
}

template <typename Value, std::size_t N> Value chosen(const QComboBox* box, const Choice<Value> (&choices)[N])
{
    const int index = std::clamp(box->currentIndex(), 0, static_cast<int>(N) - 1);
    return choices[index].value;
}

template <typename Value, std::size_t N> int indexOf(Value value, const Choice<Value> (&choices)[N])
{
    for (std::size_t k = 0; k < N; ++k)
        if (choices[k].value == value)
            return static_cast<int>(k);
    return 0;
}

QPushButton* makeButton(const char* name, const QString& caption);
QLabel* makeLabel(const char* name);

}  // namespace tarvin::convert_dialog_parts

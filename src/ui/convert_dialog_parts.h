#pragma once

// What the convert dialog's layout and its commands share: its choices and how their controls are made.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "coding/dither.h"
#include "convert/convert.h"

namespace tarvin::convert_dialog_parts {

inline constexpr const char* pictureFilter =
    "Pictures (*.gif;*.webp;*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff)|*.gif;*.webp;*.png;"
    "*.jpg;*.jpeg;*.bmp;*.tif;*.tiff|All files (*)|*";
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
    {"CF62 16-bit", convert::Model::CF62, convert::Colours::Bits16},
    {"CF62 8-bit", convert::Model::CF62, convert::Colours::Bits8},
    {"MC60 palette", convert::Model::MC60, convert::Colours::Bits16},
};

template <typename Value> struct Choice {
    const char* caption;
    Value value;
};
inline constexpr Choice<convert::Fit> fits[] = {
    {"Cover", convert::Fit::Cover}, {"Contain", convert::Fit::Contain}, {"Stretch", convert::Fit::Stretch}};
inline constexpr Choice<convert::Resample> resamples[] = {{"Smooth", convert::Resample::Smooth},
                                                          {"Pixel art", convert::Resample::Nearest}};
inline constexpr Choice<Dither> dithers[] = {
    {"None", Dither::None}, {"Ordered", Dither::Ordered}, {"Diffuse", Dither::Diffuse}};

template <typename Value, std::size_t N> QComboBox* makeChoice(const char* name, const Choice<Value> (&choices)[N])
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    for (const Choice<Value>& choice : choices)
        box->addItem(QString::fromUtf8(choice.caption));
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

#pragma once

// What the command-line tests share.

// Runs the built tarvin-cli on files made here and checks its exit status, output and the files it leaves.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sys/stat.h>

#include <functional>
#include <map>

#include "coding/colours.h"
#include "document/animation.h"
#include "sba/sba_file.h"
#include "support/animation_builder.h"
#include "support/bmp_bytes.h"
#include "support/qt_application.h"
#include "support/sba_bytes.h"
#include "support/temp_folder.h"

// Failures show the text, not its UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tarvin {
namespace cli_test {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

using Pixels = std::function<Colour(int x, int y)>;

// An uncompressed BMP: 24 bits per pixel, or 8 with a table of the colours used (at most 256).
// A top-down picture stores a negative height.
inline QByteArray qBytes(const support::Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

inline QByteArray bmpFile(int width, int height, int bitsPerPixel, const Pixels& pixels, bool topDown = false)
{
    return qBytes(support::bmp(width, height, pixels, {.bitsPerPixel = bitsPerPixel, .topDown = topDown}));
}

constexpr int recordHead = static_cast<int>(recordHeadSize);

// A file's size: the header and records of the given bytes.
inline int recordsAfterHeader(int bytes)
{
    return static_cast<int>(headerSize) + bytes;
}

// Distinct in every coding, and far from the colours that turn transparent.
inline Colour pictureColour(int k)
{
    return Colour{static_cast<std::uint8_t>((k % 8) * 32), 64, static_cast<std::uint8_t>((k / 8) * 128)};
}

inline Pixels plain(Colour c)
{
    return [c](int, int) { return c; };
}

// A frame of one colour begins with a repeat run: its pixel unit is the code of that colour.
inline int firstCode(const Animation& doc, int frame)
{
    const CodedFrame& f = doc.frames().at(static_cast<std::size_t>(frame));
    if (doc.colourMode() == ColourMode::Colour16)
        return f.data.at(1) | (f.data.at(2) << 8);
    return f.data.at(1);
}

struct Loaded {
    Animation doc;
    bool loop = false;
};

class LoopListener : public DocumentListener {
public:
    void loopFlag(bool flag) override { loop = flag; }
    bool loop = false;
};

// The document of an animation with one-colour frames, each given by its code.
inline Animation animationOf(ColourMode mode, int width, int height, const std::vector<int>& codes,
                             std::vector<Colour> palette = {})
{
    support::AnimationBuilder doc;
    doc.mode(mode).size(width, height).palette(std::move(palette));
    for (int code : codes) {
        // Fewer than 128 pixels: one repeat run.
        std::vector<std::uint8_t> run{static_cast<std::uint8_t>(width * height),
                                      static_cast<std::uint8_t>(code & 0xFF)};
        if (mode == ColourMode::Colour16)
            run.push_back(static_cast<std::uint8_t>(code >> 8));
        doc.frame(std::move(run));
    }
    return doc.build();
}

class CliTest : public ::testing::Test {
protected:
    QString dir() const { return QString::fromStdString(folder_.root().string()); }
    QString path(const QString& name) const { return QDir(dir()).filePath(name); }

    Result run(const QStringList& arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(dir());
        process.start(QStringLiteral(TARVIN_CLI), arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
        Result result;
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool exists(const QString& name) const { return QFile::exists(path(name)); }

    void writeAnimation(const QString& name, const Animation& doc, bool loop) const
    {
        const std::vector<std::uint8_t> bytes = animationBytes(doc, loop);
        write(name, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    Loaded load(const QString& name) const
    {
        Loaded loaded;
        LoopListener listener;
        readAnimation(loaded.doc, QFile::encodeName(path(name)).toStdString(), listener);
        loaded.loop = listener.loop;
        return loaded;
    }

    // Pictures p0.bmp, p1.bmp, ... of one colour each: pictureColour(first + k).
    QStringList pictures(int count, int width, int height, int bitsPerPixel, int first = 0) const
    {
        QStringList names;
        for (int k = 0; k < count; ++k) {
            const QString name = QStringLiteral("p%1.bmp").arg(first + k);
            write(name, bmpFile(width, height, bitsPerPixel, plain(pictureColour(first + k))));
            names << path(name);
        }
        return names;
    }

    // Every file in the folder with its bytes: what a refused command must leave as it was.
    std::map<QString, QByteArray> snapshot() const
    {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(dir()).entryList(QDir::Files | QDir::Hidden))
            files[name] = read(name);
        return files;
    }

    struct Refusal {
        QStringList arguments;
        QString message;
    };
    // Each is refused with exit 1 and its message on stderr, and leaves every file as it was.
    void expectRefused(const std::vector<Refusal>& refusals) const
    {
        const auto before = snapshot();
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.arguments.join(' ').toStdString());
            const Result result = run(r.arguments);
            EXPECT_EQ(result.status, 1);
            EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
            EXPECT_TRUE(result.err.contains(r.message)) << result.err.toStdString();
            EXPECT_EQ(snapshot(), before);
        }
    }

    support::TempFolder folder_;
};

}  // namespace cli_test
}  // namespace tarvin

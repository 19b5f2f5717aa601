// An export watched from another thread: it counts the frames it has coded, and a cancel, before it
// starts or while it runs, stops it with nothing written and any file that was there untouched.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "document/work_progress.h"
#include "files/file_batch.h"
#include "pictures/export.h"
#include "share/share_export.h"
#include "share_fixture.h"
#include "support/temp_folder.h"

namespace tarvin {
namespace {

using namespace share_test;

struct Folder : support::TempFolder {
    QStringList entries() const
    {
        return QDir(QString::fromStdString(root().string()))
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

Animation moving(int size, int frames)
{
    return animationOf(ColourMode::Colour16, size, size, frames,
                       [](int k, int x, int y) { return code16((x + k) % 32, (y * 3 + k) % 32, (x ^ y) % 32); });
}

const ShareFormat allFormats[] = {ShareFormat::Bmp, ShareFormat::Png, ShareFormat::Gif, ShareFormat::Webp,
                                  ShareFormat::Sheet};

std::vector<std::string> namesIn(const Folder& folder, const Animation& doc, const ShareSettings& settings)
{
    return shareFileNames(doc, settings, defaultShareTarget(folder.path("a.sba"), settings.format));
}

void writeOld(const std::string& name)
{
    QFile file(QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
}

QByteArray contentOf(const std::string& name)
{
    QFile file(QString::fromStdString(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ShareProgress, CountsEveryFrameOfEveryFormat)
{
    const Animation doc = moving(8, 5);
    for (const ShareFormat format : allFormats) {
        Folder folder;
        const ShareSettings settings{format, 2, 0};
        WorkProgress progress;
        const ShareReport report = shareAnimation(doc, true, settings, namesIn(folder, doc, settings), {}, &progress);
        EXPECT_EQ(progress.total(), 5u) << shareExtension(format);
        EXPECT_EQ(progress.done(), 5u) << shareExtension(format);
        EXPECT_EQ(static_cast<std::size_t>(folder.entries().size()), report.written.size());
    }
}

TEST(ShareProgress, ACancelBeforeTheStartWritesNothing)
{
    const Animation doc = moving(8, 5);
    for (const ShareFormat format : allFormats) {
        Folder folder;
        const ShareSettings settings{format, 1, 0};
        const std::vector<std::string> names = namesIn(folder, doc, settings);
        writeOld(names.front());
        const QStringList before = folder.entries();
        WorkProgress progress;
        progress.cancel();
        EXPECT_THROW(shareAnimation(doc, true, settings, names, {}, &progress), WorkCancelled)
            << shareExtension(format);
        EXPECT_EQ(folder.entries(), before) << shareExtension(format);
        EXPECT_EQ(contentOf(names.front()), "old") << shareExtension(format);
    }
}

// Large frames, so that each one takes a while: the cancel comes after the second frame, long before
// the last.
TEST(ShareProgress, ACancelWhileItRunsStopsItAndLeavesNothing)
{
    const Animation doc = moving(128, 40);
    for (const ShareFormat format : {ShareFormat::Png, ShareFormat::Gif, ShareFormat::Webp, ShareFormat::Sheet}) {
        Folder folder;
        const ShareSettings settings{format, format == ShareFormat::Sheet ? 4 : 16, 8};
        const std::vector<std::string> names = namesIn(folder, doc, settings);
        writeOld(names.front());
        const QStringList before = folder.entries();
        WorkProgress progress;
        auto running =
            std::async(std::launch::async, [&] { return shareAnimation(doc, true, settings, names, {}, &progress); });
        while (progress.done() < 2 && running.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        }
        progress.cancel();
        EXPECT_THROW(running.get(), WorkCancelled) << shareExtension(format);
        if (format != ShareFormat::Sheet) {  // its frames are quick to place; its PNG coding is not
            EXPECT_LT(progress.done(), 40u) << shareExtension(format);
        }
        EXPECT_EQ(folder.entries(), before) << shareExtension(format);
        EXPECT_EQ(contentOf(names.front()), "old") << shareExtension(format);
    }
}

TEST(FramePictures, CountTheFramesAndACancelAddsNone)
{
    const Animation doc = moving(16, 12);
    Folder folder;
    std::vector<std::string> names;
    for (int k = 0; k < doc.frameCount(); ++k)
        names.push_back(exportName(folder.path("a.sba"), k));

    FileBatch cancelledBatch(Durability::Unsynced);
    WorkProgress cancelled;
    cancelled.cancel();
    EXPECT_THROW(addFramePictures(doc, names, cancelledBatch, &cancelled), WorkCancelled);
    cancelledBatch.commit();
    EXPECT_TRUE(folder.entries().isEmpty()) << folder.entries().join(' ').toStdString();

    FileBatch batch(Durability::Unsynced);
    WorkProgress progress;
    addFramePictures(doc, names, batch, &progress);
    EXPECT_EQ(progress.done(), 12u);
    EXPECT_EQ(progress.total(), 12u);
    batch.commit();
    Animation shown = doc;
    for (int k = 0; k < doc.frameCount(); ++k) {
        shown.setCurrentFrame(k);
        const std::vector<std::uint8_t> expected = currentFramePicture(shown, names[static_cast<std::size_t>(k)]);
        EXPECT_EQ(support::readFile(names[static_cast<std::size_t>(k)]), expected) << k;
    }
}

}  // namespace
}  // namespace tarvin

#include "convert/qt_fallback.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <mutex>

namespace tarvin::convert {
namespace {

class QtDecoder : public FallbackDecoder {
public:
    explicit QtDecoder(std::unique_ptr<readers::Bytes> bytes) : bytes_(std::move(bytes))
    {
        const std::vector<std::uint8_t>& all = bytes_->all();
        data_ = QByteArray::fromRawData(reinterpret_cast<const char*>(all.data()), static_cast<qsizetype>(all.size()));
        buffer_.setData(data_);
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setDecideFormatFromContent(true);
    }
    // Why the bytes cannot be read, empty when they can.
    std::string refusal()
    {
        if (reader_.canRead())
            return {};
        return reader_.error() == QImageReader::UnsupportedFormatError ? "not a picture that can be read"
                                                                       : reader_.errorString().toStdString();
    }
    bool animated() const override { return animated_; }
    bool repeats() const override { return reader_.loopCount() != 0; }
    bool next(ArgbView& image, int& delay, std::string& error) override
    {
        QImage read;
        if (!reader_.read(&read)) {
            error = reader_.errorString().toStdString();
            return false;
        }
        image_ = read.format() == QImage::Format_ARGB32 ? read : read.convertToFormat(QImage::Format_ARGB32);
        image = ArgbView{reinterpret_cast<const std::uint32_t*>(image_.constBits()), image_.width(), image_.height()};
        delay = reader_.nextImageDelay();
        animated_ = animated_ || (reader_.supportsAnimation() && reader_.canRead());
        return true;
    }
    bool more() override { return reader_.supportsAnimation() && reader_.canRead(); }
    int count() const override { return reader_.imageCount(); }
    void rewind() override
    {
        buffer_.seek(0);
        reader_.setDevice(nullptr);
        reader_.setDevice(&buffer_);
        reader_.setDecideFormatFromContent(true);
    }

private:
    std::unique_ptr<readers::Bytes> bytes_;
    QByteArray data_;
    QBuffer buffer_;
    QImageReader reader_;
    QImage image_;  // the frame last read, which the view shows
    bool animated_ = false;
};

}  // namespace

std::unique_ptr<FallbackDecoder> openQtPicture(std::unique_ptr<readers::Bytes> bytes, std::string& error)
{
    auto decoder = std::make_unique<QtDecoder>(std::move(bytes));
    error = decoder->refusal();
    if (!error.empty())
        return nullptr;
    return decoder;
}

void useQtFallback()
{
    static std::once_flag once;
    std::call_once(once, [] { setFallbackReader(openQtPicture); });
}

}  // namespace tarvin::convert

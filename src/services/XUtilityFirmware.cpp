#include "services/XUtility.h"

#include "services/XLiteral.h"
#include "services/XLogger.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace XUtilityFirmwareDetail
{
    constexpr int cannotOpenRow = 401;
    constexpr int noCoefficientRow = 402;
    constexpr int coefficientCountRow = 403;
    constexpr int tooManyCoefficientsRow = 404;

    constexpr unsigned int trailerLength = 14;
    constexpr unsigned int firstNameOffset = 0x4000;
    constexpr unsigned int secondNameOffset = 0x4030;

    constexpr int bitmapSide = 112;
    constexpr int bitmapRowBytes = bitmapSide / 8;

    /** A hex digit's value; 0 for any other character. */
    int hexValue (unsigned char c) noexcept
    {
        return juce::jmax (0, juce::CharacterFunctions::getHexDigitValue (c));
    }

    unsigned char hexDigit (int value) noexcept
    {
        return (unsigned char) "0123456789ABCDEF"[value & 0x0f];
    }

    /** Number of whole records that lie before the trailer and fit the decoded image. */
    unsigned int usableRecords (unsigned int recordCount, unsigned int recordLength, unsigned int textSize)
    {
        if (recordLength < 4 || textSize < trailerLength)
            return 0;

        const auto dataBytes = (recordLength - 2) / 2;
        const auto inText = (textSize - trailerLength) / recordLength;
        const auto inImage = XUtility::C_pelorandImageLimit / dataBytes;
        return juce::jmin (recordCount, inText, inImage);
    }

}

//==============================================================================
void XUtility::XinsertModelStringIntoPelorandFirmware (unsigned char* image, unsigned int recordCount, unsigned int recordLength,
                                                       unsigned int textSize, const juce::String& firstName,
                                                       const juce::String& secondName)
{
    using namespace XUtilityFirmwareDetail;

    if (image == nullptr)
        return;

    const auto records = usableRecords (recordCount, recordLength, textSize);

    if (records == 0)
        return;

    const auto dataBytes = (recordLength - 2) / 2;
    std::vector<unsigned char> decoded (C_pelorandImageLimit, 0);

    for (unsigned int k = 0; k < records; ++k)
    {
        const auto* text = image + (size_t) k * recordLength;
        auto* bytes = decoded.data() + (size_t) k * dataBytes;

        for (unsigned int j = 0; j < dataBytes; ++j)
        {
            bytes[j] = (unsigned char) ((bytes[j] & 0xf0) | hexValue (text[2 * j]));
            auto& mirrored = bytes[dataBytes - 1 - j];
            mirrored = (unsigned char) ((mirrored & 0x0f) | (hexValue (text[2 * j + 1]) << 4));
        }
    }

    const auto place = [&decoded] (unsigned int offset, const juce::String& name)
    {
        const auto length = juce::jmin ((size_t) name.getNumBytesAsUTF8(), decoded.size() - offset);
        std::memcpy (decoded.data() + offset, name.toRawUTF8(), length);
    };

    place (firstNameOffset, firstName);
    place (secondNameOffset, secondName);

    for (unsigned int k = 0; k < records; ++k)
    {
        auto* text = image + (size_t) k * recordLength;
        const auto* bytes = decoded.data() + (size_t) k * dataBytes;
        unsigned int sum = 0;

        for (unsigned int j = 0; j < dataBytes; ++j)
        {
            text[2 * j] = hexDigit (bytes[j]);
            text[2 * j + 1] = hexDigit (bytes[dataBytes - 1 - j] >> 4);
            sum += text[2 * j] + text[2 * j + 1];
        }

        text[2 * dataBytes] = hexDigit ((int) (sum >> 4) & 0x0f);
        text[2 * dataBytes + 1] = hexDigit ((int) sum & 0x0f);
    }
}

//==============================================================================
bool XUtility::XloadFIRCoefficientFromFile (const juce::File& file, juce::MemoryBlock& result, int maxCount, juce::String& error)
{
    using namespace XUtilityFirmwareDetail;

    if (! file.existsAsFile())
    {
        error = XLiteral::XgetLiteral (cannotOpenRow) + file.getFullPathName();
        return false;
    }

    juce::MemoryBlock content;

    if (! file.loadFileAsData (content) || content.getSize() == 0)
    {
        error = XLiteral::XgetLiteral (noCoefficientRow);
        return false;
    }

    std::vector<float> values;

    if (! XreadFIRCoefficients (content.getData(), content.getSize(), values, error))
        return false;

    if ((int) values.size() > maxCount)
    {
        error = XLiteral::XgetLiteral (coefficientCountRow) + juce::String ((int) values.size()) + XLiteral::XgetLiteral (tooManyCoefficientsRow);
        return false;
    }

    result.reset();
    result.ensureSize (values.size() * 4);

    for (size_t k = 0; k < values.size(); ++k)
    {
        juce::uint32 bits = 0;
        std::memcpy (&bits, &values[k], 4);
        const auto big = juce::ByteOrder::swapIfLittleEndian (bits);
        result.copyFrom (&big, (int) (k * 4), 4);
    }

    return true;
}

bool XUtility::XloadAECADIConfigFromFile (const juce::File& file, juce::MemoryBlock& result, juce::String& error)
{
    // An unreadable or empty file is reported like a missing one: the module must not be
    // handed a configuration that was never read.
    juce::MemoryBlock content;

    if (! file.existsAsFile() || ! file.loadFileAsData (content) || content.getSize() == 0)
    {
        error = XLiteral::XgetLiteral (XUtilityFirmwareDetail::cannotOpenRow) + file.getFullPathName();
        XLogger::Xlog (XLOG_ERROR, "XUtility->XloadAECADIConfigFromFile: Cannot read " + file.getFullPathName());
        return false;
    }

    result = std::move (content);
    return true;
}

bool XUtility::XloadDataFromFile (const juce::String& path, unsigned char** data, unsigned int& size)
{
    if (data == nullptr)
        return false;

    *data = nullptr;
    size = 0;

    if (! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);
    juce::FileInputStream stream (file);

    if (! file.existsAsFile() || ! stream.openedOk())
        return false;

    const auto length = stream.getTotalLength();

    if (length <= 0 || length > (juce::int64) std::numeric_limits<unsigned int>::max())
        return false;

    auto buffer = std::make_unique<unsigned char[]> ((size_t) length);

    if (stream.read (buffer.get(), (size_t) length) != (int) length)
        return false;

    size = (unsigned int) length;
    *data = buffer.release();
    return true;
}

void XUtility::XloadPNGImageDataToBitmap (const char* data, int size, juce::MemoryBlock& result, int, int)
{
    using namespace XUtilityFirmwareDetail;

    auto image = (data != nullptr && size > 0) ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
    const auto width = image.isValid() ? image.getWidth() : 0;
    const auto height = image.isValid() ? image.getHeight() : 0;

    if (width > bitmapSide || height > bitmapSide)
        return;

    const auto left = (bitmapSide - width) / 2;
    const auto top = (bitmapSide - height) / 2;
    juce::MemoryBlock bitmap ((size_t) (bitmapRowBytes * bitmapSide), true);
    auto* bytes = static_cast<unsigned char*> (bitmap.getData());

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Over the display's white: a transparent pixel is background, an opaque one
            // counts by its brightest channel as ever.
            const auto pixel = image.getPixelAt (x, y);
            const auto brightest = (int) juce::jmax (pixel.getRed(), pixel.getGreen(), pixel.getBlue());
            const auto alpha = (int) pixel.getAlpha();

            if (2 * (alpha * brightest + (255 - alpha) * 255) < 255 * 255)
            {
                const auto bx = x + left, by = y + top;
                bytes[by * bitmapRowBytes + bx / 8] |= (unsigned char) (0x80 >> (bx % 8));
            }
        }
    }

    result = std::move (bitmap);
}

#include "services/XUtility.h"

#include "services/XLiteral.h"
#include "services/XXMLUtilityDecoder.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

// Texts that users bring from other programs (a spreadsheet's export of FIR coefficients, a
// firmware text an editor saved): read only where what is read means one thing.

namespace XUtilityDataTextDetail
{
    constexpr int noCoefficientRow = 402;

    /** A Pelorand firmware text ends in twelve hex characters and two that are not read. */
    constexpr unsigned int pelorandTrailerLength = 14;

    bool allHex (const unsigned char* text, unsigned int count) noexcept
    {
        for (unsigned int i = 0; i < count; ++i)
            if (juce::CharacterFunctions::getHexDigitValue (text[i]) < 0)
                return false;

        return true;
    }

    /** The twelve hex characters of a Pelorand firmware text's trailer, or null. They stand
        just before the text's final run of line ends, as a file with CR LF has them, also when
        an editor or an ASCII-mode transfer changed that run (LF only, one more LF); a text that
        ends in other characters has them where the firmware puts them, before the last two. */
    const unsigned char* findPelorandTrailer (const unsigned char* image, unsigned int size) noexcept
    {
        auto end = size;

        while (end > 0 && (image[end - 1] == '\r' || image[end - 1] == '\n'))
            --end;

        const auto start = end < size ? (end >= 12 ? end - 12 : size) : size - pelorandTrailerLength;
        return start + 12 <= size && allHex (image + start, 12) ? image + start : nullptr;
    }


    /** A line of the text with its number from 1. */
    struct Line
    {
        int number;
        std::string text;
    };

    std::vector<Line> linesOf (const std::string& text)
    {
        std::vector<Line> lines;
        size_t start = 0;
        int number = 1;

        for (size_t i = 0; i <= text.size(); ++i)
        {
            if (i < text.size() && text[i] != '\n' && text[i] != '\r')
                continue;

            lines.push_back ({ number++, text.substr (start, i - start) });

            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
                ++i;

            start = i + 1;
        }

        return lines;
    }

    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    /** Whether the token is one decimal number written whole: an optional sign, digits with
        an optional decimal point (or a point and digits), an optional exponent. */
    bool isNumberText (const std::string& token) noexcept
    {
        size_t i = 0;
        const auto digits = [&]
        {
            const auto from = i;

            while (i < token.size() && isDigit (token[i]))
                ++i;

            return i - from;
        };

        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;

        auto mantissa = digits();

        if (i < token.size() && token[i] == '.')
        {
            ++i;
            mantissa += digits();
        }

        if (mantissa == 0)
            return false;

        if (i < token.size() && (token[i] == 'e' || token[i] == 'E'))
        {
            ++i;

            if (i < token.size() && (token[i] == '+' || token[i] == '-'))
                ++i;

            if (digits() == 0)
                return false;
        }

        return i == token.size();
    }

    /** The value of a number text (isNumberText), false when it does not fit a float. */
    bool valueOf (const std::string& token, float& value)
    {
        const auto* first = token.data() + (token[0] == '+' ? 1 : 0);
        double parsed = 0;
        const auto [end, error] = std::from_chars (first, token.data() + token.size(), parsed);

        if (error != std::errc() || end != token.data() + token.size())
            return false;

        value = (float) parsed;
        return std::isfinite (value);
    }

    /** Whether the line is a pair of whole numbers joined by one comma ("1024,512", "-0,5"). */
    bool isCommaPair (const std::string& line)
    {
        const auto comma = line.find (',');

        if (comma == std::string::npos || line.find (',', comma + 1) != std::string::npos)
            return false;

        const auto left = line.substr (0, comma), right = line.substr (comma + 1);
        const auto whole = [] (const std::string& part, bool sign)
        {
            size_t i = sign && ! part.empty() && (part[0] == '+' || part[0] == '-') ? 1 : 0;

            if (i == part.size())
                return false;

            for (; i < part.size(); ++i)
                if (! isDigit (part[i]))
                    return false;

            return true;
        };

        return whole (left, true) && whole (right, false);
    }

    std::string trimmed (const std::string& text)
    {
        const auto first = text.find_first_not_of (" \t");
        return first == std::string::npos ? std::string() : text.substr (first, text.find_last_not_of (" \t") - first + 1);
    }

    juce::String shown (const std::string& text)
    {
        return XUtility::XtextFittingBytes (XUtility::XdecodeUTF8 (text.data(), text.size()), 80);
    }

    /** The text of the bytes as UTF-8: a UTF-16 file with its byte-order mark decoded, a UTF-8
        one's mark skipped. */
    bool textOf (const unsigned char* bytes, size_t size, std::string& text)
    {
        const bool littleEndian = size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe;
        const bool bigEndian = size >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff;

        if (littleEndian || bigEndian)
        {
            juce::String error;
            return XXMLUtilityReaderDetail::decodeUTF16 (bytes + 2, size - 2, bigEndian, text, error);
        }

        if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
            text.assign (reinterpret_cast<const char*> (bytes + 3), size - 3);
        else
            text.assign (reinterpret_cast<const char*> (bytes), size);

        return true;
    }
}

bool XUtility::XreadFIRCoefficients (const void* data, size_t size, std::vector<float>& values, juce::String& error)
{
    using namespace XUtilityDataTextDetail;

    values.clear();
    std::string text;

    if (data == nullptr || ! textOf (static_cast<const unsigned char*> (data), size, text))
    {
        error = XLiteral::XgetLiteral (noCoefficientRow);
        return false;
    }

    const auto lines = linesOf (text);

    // Without a decimal point anywhere, lines of one comma between whole numbers read as two
    // numbers as well as one with a decimal comma (a spreadsheet's export in a European
    // locale): the program does not guess which.
    if (text.find ('.') == std::string::npos)
    {
        const Line* firstPair = nullptr;
        bool onlyPairsOrNumbers = true;

        for (const auto& line : lines)
        {
            const auto content = trimmed (line.text);

            if (content.empty())
                continue;

            if (isCommaPair (content))
                firstPair = firstPair == nullptr ? &line : firstPair;
            else if (! isNumberText (content))
                onlyPairsOrNumbers = false;
        }

        if (firstPair != nullptr && onlyPairsOrNumbers)
        {
            const auto content = trimmed (firstPair->text);
            const auto comma = content.find (',');
            error = XLiteral::XformatLiteral (XMessageRow::firCommaAmbiguous,
                                              { juce::String (firstPair->number), shown (content), shown (content.substr (0, comma)),
                                                shown (content.substr (comma + 1)), shown (content.substr (0, comma) + "." + content.substr (comma + 1)) });
            return false;
        }
    }

    for (const auto& line : lines)
    {
        // A line whose values semicolons or tabs separate writes its decimals with a comma or
        // a point, never both; elsewhere commas separate values.
        const bool cells = line.text.find_first_of (";\t") != std::string::npos;
        const char* separators = cells ? ";\t " : ", \t";
        bool decimalComma = false, decimalPoint = false;
        size_t start = 0;

        while (start <= line.text.size())
        {
            auto end = line.text.find_first_of (separators, start);
            end = end == std::string::npos ? line.text.size() : end;
            auto token = line.text.substr (start, end - start);
            const auto written = token;
            start = end + 1;

            if (token.empty())
                continue;

            if (cells)
            {
                const auto comma = token.find (',');
                decimalPoint = decimalPoint || token.find ('.') != std::string::npos;

                if (comma != std::string::npos && comma > 0 && comma + 1 < token.size() && isDigit (token[comma - 1]) && isDigit (token[comma + 1])
                    && token.find (',', comma + 1) == std::string::npos)
                {
                    token[comma] = '.';
                    decimalComma = true;
                }

                if (decimalComma && decimalPoint)
                {
                    error = XLiteral::XformatLiteral (XMessageRow::firDecimalsMixed, { juce::String (line.number), shown (trimmed (line.text)) });
                    values.clear();
                    return false;
                }
            }

            float value = 0;

            if (! isNumberText (token) || ! valueOf (token, value))
            {
                error = XLiteral::XformatLiteral (XMessageRow::firNotANumber, { juce::String (line.number), shown (written) });
                values.clear();
                return false;
            }

            values.push_back (value);
        }
    }

    if (values.empty())
    {
        error = XLiteral::XgetLiteral (noCoefficientRow);
        return false;
    }

    return true;
}

//==============================================================================
bool XUtility::XgetPelorandFirmwareInfo (const unsigned char* image, unsigned int size, unsigned int& recordCount,
                                         unsigned int& recordLength, unsigned int& modelHigh, unsigned int& modelLow)
{
    if (image == nullptr || size < XUtilityDataTextDetail::pelorandTrailerLength || size > C_pelorandImageLimit)
        return false;

    const auto* t = XUtilityDataTextDetail::findPelorandTrailer (image, size);

    if (t == nullptr)
        return false;

    // Twelve hex characters (the search checked them): a byte of each pair, high nibble first.
    const auto byteAt = [t] (int i) { return (unsigned int) (juce::CharacterFunctions::getHexDigitValue (t[i]) << 4 | juce::CharacterFunctions::getHexDigitValue (t[i + 1])); };
    recordCount = byteAt (0) << 8 | byteAt (2);
    recordLength = byteAt (4) << 8 | byteAt (6);
    modelHigh = byteAt (8);
    modelLow = byteAt (10);
    return true;
}

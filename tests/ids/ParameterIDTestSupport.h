#pragma once

#include "ids/XDSPParameterID.h"
#include "services/ServicesTestSupport.h"
#include "services/XXMLUtility.h"

#include <memory>

namespace ParameterIDTestSupport
{
    /** The element text an ID writes. */
    inline juce::String elementOf (XDSPParameterID& id)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (id.XupdateDSPParamXML (&out));
        return out.toString();
    }

    /** Writes the ID's element into a document of its own under a CONTROL element, checks that
        xmllint takes the file and reads the ID's element back into target (the first child of
        CONTROL). Returns the file, so that callers can ask xmllint about it. */
    inline juce::File writeAndReload (XDSPParameterID& id, XDSPParameterID& target, const juce::File& file)
    {
        const bool written = XXMLUtility::XwriteDocument (file, QUELTO_XML_TYPE_GENERAL, [&id] (juce::OutputStream* out)
        {
            return XXMLUtility::XappendText (out, "\n<CONTROL>") && id.XupdateDSPParamXML (out)
                && XXMLUtility::XappendText (out, "\n</CONTROL>");
        });
        EXPECT_TRUE (written);
        EXPECT_TRUE (xmllintAccepts (file)) << file.loadFileAsString();

        const auto root = XXMLUtility::XreadXMLFile (file);
        const auto* control = root != nullptr ? root->getChildByName ("CONTROL") : nullptr;
        auto* element = control != nullptr ? control->getFirstChildElement() : nullptr;
        EXPECT_NE (element, nullptr);

        if (element != nullptr)
        {
            EXPECT_TRUE (target.XloadDSPParamXML (element));
        }

        return file;
    }

    /** A parsed element from its text. */
    inline std::unique_ptr<juce::XmlElement> parseElement (const juce::String& text)
    {
        return juce::parseXML (text);
    }

    /** An output stream that takes the first n writes and refuses every one after them. */
    class FailingStream : public juce::OutputStream
    {
    public:
        explicit FailingStream (int writesAllowed) : allowed (writesAllowed) {}

        bool write (const void* data, size_t size) override
        {
            if (allowed-- <= 0)
                return false;

            written.write (data, size);
            return true;
        }

        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return (juce::int64) written.getDataSize(); }

        juce::String text() const { return written.toString(); }

    private:
        int allowed;
        juce::MemoryOutputStream written;
    };
}

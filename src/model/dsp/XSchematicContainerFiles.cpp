/*
 * Saves a schematic as XML, loads it from a file, a named resource or a memory buffer, and adds
 * modules described in JSON text to an owning container. The three XML loaders differ in how they
 * obtain a parsed tree; each then looks up the schematic element below the root and returns the
 * result of XloadXML. The JSON loader stands apart from that path: it creates modules itself and
 * hands them to the owner one at a time.
 */
#include "model/dsp/XSchematicContainer.h"

#include "model/core/XObjectFactory.h"
#include "model/core/XObjectIDTable.h"
#include "model/dsp/XAWDSPModuleComponent.h"
#include "resources/XResourceLibrary.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// Looks at direct children only, ignores case and takes the first match. The returned element
// still belongs to the tree under root, so it must not be deleted or used after that tree is gone.
juce::XmlElement* XSchematicContainer::xfindSchematicElement (const juce::XmlElement* root) const
{
    if (root == nullptr)
        return nullptr;

    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (elementName))
            return child;

    return nullptr;
}

bool XSchematicContainer::XsaveSchematicXML (const juce::File& target, bool withValues)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The document goes to a staging file beside the target, renamed over it once whole: a
    // failed save leaves the old file as it was.
    enum class Stage { staging, header, body, footer, done } stage = Stage::staging;

    // The lambda moves stage forward as it runs, and stage is read only after a failure. If it is
    // still at staging, the lambda was never called.
    const bool written = XXMLUtility::XwriteDocument (target, QUELTO_XML_TYPE_DSP_SCHEMATIC, [this, &stage, withValues] (juce::OutputStream* stream)
    {
        stage = Stage::body;
        auto* fileStream = dynamic_cast<juce::FileOutputStream*> (stream);

        // XupdateXML is given a file stream, so another kind of stream is treated as a failure to
        // write the body.
        if (fileStream == nullptr || ! XupdateXML (fileStream, withValues, false, false))
            return false;

        stage = Stage::footer;
        return true;
    });

    if (! written)
    {
        // The default branch is reached with stage at footer: the body was written, and the
        // failure came after it.
        switch (stage)
        {
            case Stage::staging: XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XsaveSchematicXML: Error creating temp file"); break;
            case Stage::body:    XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XsaveSchematicXML: Error writing schematic XML"); break;
            default:             XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XsaveSchematicXML: Error copying temp file"); break;
        }

        return false;
    }

    // Cleared only after a complete save, so a failed one leaves the schematic marked as modified.
    XpropagateChildModifiedState (false);
    return true;
}

bool XSchematicContainer::XloadSchematicXML (const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! file.existsAsFile())
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XloadSchematicXML: Schematic file does not exists!");
        return false;
    }

    // Root owns the tree and element points into it, so root has to stay alive until XloadXML
    // returns. A file that cannot be parsed gives a null root, which the lookup turns into a null
    // element.
    auto root = XXMLUtility::XreadXMLFile (file);
    auto* element = xfindSchematicElement (root.get());

    if (element == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XloadSchematicXML: Schematic Node not found, Invalid XML file!");
        return false;
    }

    return XloadXML (element);
}

bool XSchematicContainer::XloadContainerXMLFromResource (const char* resourceName)
{
    const auto data = XResourceLibrary::XgetNamedResource (resourceName);
    // Preset because empty data skips the parser, which would otherwise supply the error text for
    // the log.
    juce::String error = "resource not found";
    std::unique_ptr<juce::XmlElement> root;

    if (! data.isEmpty())
        root = XXMLUtility::XparseXMLData (data.getData(), data.getSize(), error);

    if (root == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XSchematicContainer->XloadContainerXMLFromResource: Cannot Parse XML from resource:")
                                   + resourceName + " *** Error : " + error);
        return false;
    }

    auto* element = xfindSchematicElement (root.get());

    if (element == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer->XloadContainerXMLFromResource: Node NOT found:");
        return false;
    }

    return XloadXML (element);
}

// The bytes are only read for parsing; the caller keeps the buffer.
bool XSchematicContainer::XloadContainerXMLFromDataBuffer (unsigned char* data, unsigned int size)
{
    if (data == nullptr || size == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer->XloadContainerXMLFromDataBuffer: No data.");
        return false;
    }

    juce::String error;
    auto root = XXMLUtility::XparseXMLData (data, size, error);

    if (root == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer->XloadContainerXMLFromDataBuffer: Cannot Parse XML from buffer. Buffer size:"
                                   + juce::String (size) + " *** Error : " + error);
        return false;
    }

    auto* element = xfindSchematicElement (root.get());

    if (element == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer->XloadContainerXMLFromDataBuffer: Node NOT found:");
        return false;
    }

    return XloadXML (element);
}

// Adds an AW module to the owner for each usable entry of a JSON array. Blank text, or JSON that
// is not an array, succeeds and adds nothing. After a failure midway, the modules added before it
// stay in the owner.
bool XSchematicContainer::XloadContainerAWJsonFromDataBuffer (const unsigned char* data, juce::uint32 size, XSchematicContainer& owner)
{
    // The bytes up to the size or the first zero byte, each taken as one Latin-1 character.
    juce::String text;

    if (data != nullptr)
    {
        juce::uint32 length = 0;

        // The size is tested first, so data[size] is never read when there is no zero byte.
        while (length < size && data[length] != 0)
            ++length;

        juce::Array<juce::juce_wchar> characters;
        characters.ensureStorageAllocated ((int) length + 1);

        // Bytes are not decoded as UTF-8: 0xE9 becomes U+00E9, while the pair 0xC3 0xA9 becomes
        // two characters.
        for (juce::uint32 i = 0; i < length; ++i)
            characters.add ((juce::juce_wchar) data[i]);

        // The UTF-32 pointer carries no length, so the string constructor depends on this zero to
        // find the end.
        characters.add (0);
        text = juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (characters.getRawDataPointer())));
    }

    // Escapes are resolved before the blank test and the parser, so both see the final text.
    text = XUtility::XunescapeString (text);

    if (text.trim().isEmpty())
        return true;

    juce::var design;

    if (juce::JSON::parse (text, design).failed())
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XloadContainerAWJsonFromDataBuffer: Invalid JSON text");
        return false;
    }

    const auto* modules = design.getArray();

    if (modules == nullptr)
        return true;

    for (auto& entry : *modules)
    {
        auto* object = entry.getDynamicObject();

        // Entries without both properties are passed over, not treated as errors.
        if (object == nullptr || ! object->hasProperty ("mod_name") || ! object->hasProperty ("classID"))
            continue;

        const auto moduleName = object->getProperty ("mod_name").toString();
        // The class ID is read as hexadecimal text and cut to its low 16 bits: "1BEEF" gives
        // 0xBEEF.
        const auto objectID = (QueltoObjectID) (object->getProperty ("classID").toString().getHexValue64() % 65536);

        // Only an AW module kind may be built from outside text.
        const auto* row = XObjectIDTable::XfindRow (objectID);

        if (row == nullptr || juce::String (row->className) != "XAWDSPModuleComponent")
        {
            XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XloadContainerAWJsonFromDataBuffer: Not an AW module class: " + juce::String (objectID));
            return false;
        }

        auto module = XObjectFactory::XcreateOwned<XAWDSPModuleComponent> (objectID, static_cast<XBaseObject*> (&owner));

        if (module == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XloadContainerAWJsonFromDataBuffer: Cannot create AW module " + juce::String (objectID));
            return false;
        }

        // Every module gets the same place and size, so several from one text lie on top of each
        // other.
        module->x = 10;
        module->y = 10;
        module->width = 100;
        module->height = 60;
        module->XsetName (moduleName);
        if (! owner.XaddChild (module.get()))
            return false;

        // The owner holds the module from here on. Releasing only after XaddChild has succeeded
        // lets the unique_ptr free a module that was refused.
        module.release();
    }

    return true;
}

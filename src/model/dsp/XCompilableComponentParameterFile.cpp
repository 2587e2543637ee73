/*
 * Writes a module's current parameter values to a file and reads them back from a file or a named
 * resource. Export streams the document into a working file in the application data folder and
 * copies its bytes to the target once that file is complete and closed. Both imports parse to an
 * XML tree and hand it to xapplyParameterDocument, which compares the stored name and counts with
 * this module before it replaces currentValues. Most failures reach the caller through errorText,
 * usually as a fixed text followed by a code.
 */
#include "model/dsp/XCompilableComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "model/dsp/XDSPTextRows.h"
#include "resources/XResourceLibrary.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// Module parameter files: the common envelope of XML type 12 around one DSP_PARAMETER element
// that names the module definition and shape and holds the current values as PRESET 1000.

const juce::String& XCompilableComponent::xinternalError (const char* code, juce::String& storage)
{
    // Builds the text in the caller's string and returns a reference to that same string, so the
    // result lives only as long as the caller's storage.
    storage = XLiteral::XgetLiteral (XDSPTextRows::internalError) + code + "\n";
    return storage;
}

// The target is not touched until the whole document is written, so an earlier failure leaves the
// user's file as it was. DSP0009 stands for a missing definition or value set as well as for a
// working file that cannot be created; DSP0007 covers both the footer and the final flush.
bool XCompilableComponent::XexportCurrentValueToFile (const juce::File& target, juce::String& errorText)
{
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    const juce::File working (XSystemSetting::C_Singleton.appDataFolder + "/temp_DSPParameter.xml");
    auto* dsp = XgetDSPModuleDefinition();

    if (dsp == nullptr || currentValues == nullptr)
    {
        xinternalError ("DSP0009", errorText);
        return false;
    }

    // juce::FileOutputStream opens an existing file at its end, so a working file left by an
    // export that returned early would otherwise stay in front of the new document.
    if (working.existsAsFile())
        working.deleteFile();

    if (! working.create().wasOk() || ! working.existsAsFile())
    {
        xinternalError ("DSP0009", errorText);
        return false;
    }

    {
        // The enclosing block ends the stream's life before the working file is read back, so the
        // file is closed by then.
        juce::FileOutputStream stream (working, 32768);

        if (! stream.openedOk())
        {
            xinternalError ("DSP0002", errorText);
            return false;
        }

        if (! XXMLUtility::XwriteXMLHeader (&stream, QUELTO_XML_TYPE_MODULE_VALUES))
        {
            XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::XexportCurrentValueToFile: Error writing header");
            xinternalError ("DSP0003", errorText);
            return false;
        }

        // Every text of the file is written escaped, so any definition name reads back.
        if (! XXMLUtility::XappendText (&stream, "\n<DSP_PARAMETER ")
            || ! XXMLUtility::XappendEscapedAttribute (&stream, "DSP_DEF_NAME", dsp->name)
            || ! XXMLUtility::XappendAttribute (&stream, "NUM_IN_GROUP", juce::String (inputChannelCount))
            || ! XXMLUtility::XappendAttribute (&stream, "NUM_OUT_GROUP", juce::String (outputChannelCount))
            || ! XXMLUtility::XappendAttribute (&stream, "NUM_AUX", juce::String (numFrequencyBands))
            || ! XXMLUtility::XappendText (&stream, ">"))
        {
            xinternalError ("DSP0004", errorText);
            return false;
        }

        if (! currentValues->XupdateXML (&stream, true, false, false))
        {
            xinternalError ("DSP0005", errorText);
            return false;
        }

        if (! XXMLUtility::XappendText (&stream, "\n</DSP_PARAMETER>\n"))
        {
            xinternalError ("DSP0006", errorText);
            return false;
        }

        if (! XXMLUtility::XwriteXMLFooter (&stream))
        {
            XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::XexportCurrentValueToFile: Error writing footer");
            xinternalError ("DSP0007", errorText);
            return false;
        }

        // The last bytes may still sit in the buffer, so a full disk can show up here for the
        // first time, after every append has succeeded.
        stream.flush();

        if (stream.getStatus().failed())
        {
            xinternalError ("DSP0007", errorText);
            return false;
        }
    }

    // The chosen file may lie on another file system than the working file: its bytes go
    // through a staging file beside the target, which then replaces it in one step.
    juce::MemoryBlock bytes;

    if (! working.loadFileAsData (bytes) || ! XUtility::XreplaceFileWithData (target, bytes.getData(), bytes.getSize()))
    {
        XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::XexportCurrentValueToFile: Error copying temp file");
        xinternalError ("DSP0008", errorText);
        return false;
    }

    working.deleteFile();
    return true;
}

// Returns true only after a new value set is in place; on false the old currentValues are still
// there. Nothing on this path calls XnotifyCurrentValueUpdated.
bool XCompilableComponent::XimportCurrentValueFromFile (const juce::File& source, juce::String& errorText)
{
    if (XgetDSPModuleDefinition() == nullptr || currentValues == nullptr || source.getFullPathName().isEmpty()
        || ! source.existsAsFile())
    {
        xinternalError ("DSP0010", errorText);
        return false;
    }

    juce::String application, version;
    QueltoOemID oem {};

    // Checked before the full read, so that a file of another XML type gets its own message
    // instead of the general DSP0010.
    if (XXMLUtility::XretrieverQueltoXMLType (source, application, version, oem) != QUELTO_XML_TYPE_MODULE_VALUES)
    {
        errorText = XLiteral::XgetLiteral (XDSPTextRows::parameterFileType);
        return false;
    }

    auto root = XXMLUtility::XreadXMLFile (source);

    if (root == nullptr)
    {
        xinternalError ("DSP0010", errorText);
        return false;
    }

    return xapplyParameterDocument (*root, errorText);
}

void XCompilableComponent::XimportCurrentValueFromResource (const juce::String& resourceName, juce::String& errorText)
{
    if (XgetDSPModuleDefinition() == nullptr || currentValues == nullptr)
    {
        xinternalError ("DSP0010", errorText);
        return;
    }

    juce::String parseError;
    // toStdString yields UTF-8, so text.size() is a byte count, which can exceed the number of
    // characters. The string must outlive the parse, which reads from its data.
    const auto text = XResourceLibrary::XgetResourceText (resourceName).toStdString();
    auto root = XXMLUtility::XparseXMLData (text.data(), text.size(), parseError);

    if (root == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::XimportCurrentValueFromResource: Cannot Parse XML from resource:" + resourceName
                                       + " *** Error : " + parseError);
        return;
    }

    xapplyParameterDocument (*root, errorText);
}

bool XCompilableComponent::xapplyParameterDocument (const juce::XmlElement& root, juce::String& errorText)
{
    auto* dsp = XgetDSPModuleDefinition();

    for (auto* element : root.getChildIterator())
    {
        if (! XXMLUtility::XtagIs (element, "DSP_PARAMETER"))
            continue;

        // The name and all three counts must match: values saved with 2 inputs and 4 outputs are
        // refused by a module with 2 and 2. The first DSP_PARAMETER decides, since a mismatch
        // returns at once without looking at later ones.
        if (XXMLUtility::XreadText (element, "DSP_DEF_NAME") != dsp->name
            || XXMLUtility::XreadInt (element, "NUM_IN_GROUP") != inputChannelCount
            || XXMLUtility::XreadInt (element, "NUM_OUT_GROUP") != outputChannelCount
            || XXMLUtility::XreadInt (element, "NUM_AUX") != numFrequencyBands)
        {
            errorText = XLiteral::XgetLiteral (XDSPTextRows::parameterFileMismatch);
            return false;
        }

        for (auto* child : element->getChildIterator())
        {
            if (! XXMLUtility::XtagIs (child, "PRESET"))
                continue;

            // Loading goes into a fresh object, so a PRESET that fails to load or carries another
            // ID is dropped without harm to the values in use, and the search goes on.
            auto loaded = XModulePreset::XcreatePreset (this, 0);

            if (loaded->XloadXML (child) && loaded->presetID == XModulePreset::C_currentValueID)
            {
                // Releases the former set, so pointers into it must not be kept across an import.
                currentValues = std::move (loaded);
                return true;
            }
        }
    }

    xinternalError ("DSP0010", errorText);
    return false;
}

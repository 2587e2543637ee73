#pragma once

#include <juce_core/juce_core.h>

/** Where the pictures of panels and their elements come from. A picture name read from a
    project or panel file may only name a file inside the current working folder or the settings
    folder, or an embedded resource: an absolute path or a ".." step there would let a crafted
    file carry any local file into a project and on to the units. A name the user chose in this
    session (the property sheet, a file chooser) is loaded wherever it points. */
class XPanelImageFiles
{
public:
    /** Files above this size are refused. */
    static constexpr juce::int64 C_maximumImageSize = 2097152;

    /** A relative name without ".." steps, drive letters or leading separators. */
    static bool XisSafeImageName (const juce::String& name);

    /** Reads a whole picture file: false with "Image File Not Found:", "Image File larger than
        2M image size limit, size =" or "Error opening image file :" (and the name as given,
        or the size) when it cannot; the data stays as it was then. */
    static bool XloadImageFile (const juce::File& file, const juce::String& shownName, juce::MemoryBlock& data, juce::String& error);

    /** One loader's step: the name taken from the current working folder, when the name may be
        loaded at all (chosen by the user, or a safe name); a refused name reports "Image File
        Not Found:" and the name. */
    static bool XloadImageFileByName (const juce::String& name, bool chosenByUser, juce::MemoryBlock& data, juce::String& error);

    /** What a picture name given on the property sheet is. */
    enum class XPick
    {
        notPicked,   // a name, not a path: it is loaded by name, as ever
        taken,       // a picked file: its bytes are read and its file name alone is kept
        refused      // a picked file that cannot be read: the picture stays as it was
    };

    /** A path (the file chooser's row gives the full path of the picked file): its bytes are
        read at once into data and name becomes the file's name without its folder, so that no
        folder of this computer travels with the document and no file of the same name
        elsewhere ever replaces the picture (a name with bytes is not loaded again). A file that
        cannot be read leaves both unchanged; the reason is logged and told. Any other value is
        not a pick and changes nothing here. */
    static XPick XtakePickedImage (const juce::String& value, juce::String& name, juce::MemoryBlock& data);

    /** A picture row's new value into a picture: a pick with its bytes and nothing to reload
        (bytesGiven set), any other value as the name the picture is then loaded by
        (reloadPending set, bytesGiven cleared). False, with the picture as it was, when a pick
        was refused. */
    static bool XapplyImageRow (const juce::String& value, juce::String& name, juce::MemoryBlock& data, bool& reloadPending, bool& bytesGiven);

    /** Whether a picture's bytes go into the document beside its name. A name no embedded
        resource has always keeps its bytes. For a resource's name, bytes the user gave (a pick,
        or the bytes a document carried: bytesGiven) are kept unless they are the resource's
        own; bytes loaded by that name are left out, as the name finds them again (and a file of
        that name that happened to lie in a picture folder is not frozen into the document). */
    static bool XwritesImageData (const juce::String& name, const juce::MemoryBlock& data, bool bytesGiven);

    /** The whole chain the views and the panel run for a picture name: the current working
        folder, then the settings folder, then the embedded resource of the name. False with
        "No image name specified. Please retry." for no name, and with "Image File Not Found:"
        and the settings-folder path when nothing holds the picture. */
    static bool XloadImageByName (const juce::String& name, bool chosenByUser, juce::MemoryBlock& data, juce::String& error);
};

/*
 * Keeps each picture element's name, bytes and flags in step as it is loaded, saved, cloned,
 * edited and exported. The image element and the page button hold the same set of picture fields,
 * and both pass them through readPicture, writePicture and copyPicture, so a new field has to be
 * added there and in both XobjectInitialize methods. A name that arrives from a document clears
 * imageNameChosen and one entered in the property list sets it; the load methods hand that flag on
 * when they look for the picture's file. Edits that are accepted mark the parents modified, while
 * refused or unknown ones return false and leave that mark alone.
 */
#include "model/panels/XDrawingComponents.h"

#include "model/core/XDxfDocWriter.h"
#include "model/panels/XPanelImageFiles.h"
#include "model/panels/XPanelUnitImageNames.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// The drawing elements that carry a picture: the image element and the page buttons. The
// picture's bytes travel inside the document unless the name of an embedded resource finds
// them again (XPanelImageFiles::XwritesImageData).

namespace XDrawingImageDetail
{
    constexpr juce::uint32 imageElementMask = 0x0D9;

    // Fills all four outputs from the element's attributes. The bytes are in JUCE's own base64
    // form, the byte count, a dot and then the characters: three bytes are stored as "3." and four
    // characters. Text from an ordinary base64 encoder has no such prefix and is not decoded.
    void readPicture (juce::XmlElement* element, juce::String& name, juce::MemoryBlock& data, bool& systemImage, bool& dataGiven)
    {
        name = XXMLUtility::XreadText (element, "IMAGE");
        // Decoding leaves the block untouched when the text has no dot, as with an absent
        // attribute. Without the reset, an element loaded a second time would keep its former
        // picture.
        data.reset();
        data.fromBase64Encoding (XXMLUtility::XreadText (element, "IMAGE_DATA"));
        // Remembers that the document itself brought the bytes; writePicture passes this on when
        // it decides whether to write them again.
        dataGiven = ! data.isEmpty();
        systemImage = XXMLUtility::XreadFlag (element, "SYS");
    }

    // Each line of the chain counts as done when there is nothing to write: an empty name, bytes
    // that need not be stored, an unset mark. The first append that fails ends the chain, so false
    // can leave some of the attributes already written.
    bool writePicture (juce::FileOutputStream* stream, const juce::String& ownName, const juce::MemoryBlock& data, bool ownMark, bool dataGiven)
    {
        // The name decided here is both written and used to ask whether the bytes must go along.
        // Asking with ownName instead could leave out the bytes on the strength of a name the
        // document does not hold.
        const auto name = XPanelUnitImageNames::XnameOf (data, ownName);
        const bool systemImage = XPanelUnitImageNames::XmarkOf (data, ownMark);
        return (name.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, XDrawingImageComponent::C_imageTag, name))
            && (! XPanelImageFiles::XwritesImageData (name, data, dataGiven)
                || XXMLUtility::XappendTagValue (stream, XDrawingImageComponent::C_imageDataTag, data.toBase64Encoding()))
            && (! systemImage || XXMLUtility::XappendTagValue (stream, XDrawingImageComponent::C_systemImageTag, "TRUE"));
    }

    /** The picture and its state, from one element into another of its class. */
    template <typename Element>
    void copyPicture (const Element& from, Element& to)
    {
        to.imageName = from.imageName;

        // Only the bytes need this guard; assigning the name and the flags to themselves changes
        // nothing.
        if (&to != &from)
        {
            // An empty source has to free the target's block too, or the target would show its old
            // picture under the new name.
            if (from.imageData.isEmpty())
                to.imageData.reset();
            else
                to.imageData = from.imageData;
        }

        // The flags describe the name and bytes just copied, so they travel together. A copy
        // without imageReloadPending, for example, would forget that its picture is still to be
        // fetched.
        to.systemImage = from.systemImage;
        to.imageReloadPending = from.imageReloadPending;
        to.imageNameChosen = from.imageNameChosen;
        to.imageDataGiven = from.imageDataGiven;
    }
}

using namespace XDrawingImageDetail;

//==============================================================================
const juce::String XDrawingImageComponent::C_imageTag (" IMAGE=\"");
// The tags carry the leading space and the opening quote, so values can be appended one after
// another. The bare names inside them must stay equal to those readPicture asks for.
const juce::String XDrawingImageComponent::C_imageDataTag (" IMAGE_DATA=\"");
const juce::String XDrawingImageComponent::C_systemImageTag (" SYS=\"");

// The size and the paste mask are set after the base class's initialization, so that its own
// defaults cannot replace them. The mask is added with OR, which keeps the bits the base class has
// set.
void XDrawingImageComponent::XobjectInitialize()
{
    imageName = {};
    systemImage = true;
    imageReloadPending = false;
    imageNameChosen = false;
    imageDataGiven = false;
    XExpandableComponent::XobjectInitialize();
    pasteTargetMask |= imageElementMask;
    width = 60;
    height = 60;
}

void XDrawingImageComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XExpandableComponent::XobjectClone (target, deep);

    auto* copy = XsameClassCast (target, *this);

    // By now the base class has copied its part, so a target of another class is left with that
    // part and no picture.
    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDrawingImageComponent::XobjectClone: Invalid object type!");
        return;
    }

    copyPicture (*this, *copy);
}

bool XDrawingImageComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XExpandableComponent::XloadXMLAttribute (element);
    readPicture (element, imageName, imageData, systemImage, imageDataGiven);
    // A name read from a document was not picked by the user in this session; only the property
    // row sets the flag.
    imageNameChosen = false;
    return true;
}

bool XDrawingImageComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XExpandableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && writePicture (stream, imageName, imageData, systemImage, imageDataGiven);
}

// Goes straight to XSizableComponent, unlike loading and cloning, which go through
// XExpandableComponent. The row number 31 must match the one XupdatePropertyAttributes tests.
bool XDrawingImageComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XSizableComponent::XloadPropertyAttributes (list, editing, layout);
    list.XaddPropertyData (31, xrowReadOnly (editing, layout), imageName);
    return true;
}

// The base class is asked first, and true from it means the row is dealt with. False from here
// means that nothing was taken over or that the row belongs to no one in this class.
bool XDrawingImageComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XSizableComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property != 31)
        return false;

    if (! XPanelImageFiles::XapplyImageRow (value.toString(), imageName, imageData, imageReloadPending, imageDataGiven))
        return false;

    imageNameChosen = true;

    // Clearing the row removes the picture as well. Bytes left behind without a name would still
    // be handed to writePicture at the next save.
    if (imageName.isEmpty())
    {
        imageData.reset();
        imageReloadPending = imageDataGiven = false;
    }

    XpropagateParentModifiedState (true);
    return true;
}

// Replaces the bytes from the given file but leaves imageName as it is. After a failure the flags
// keep their values and the error text is for the caller to show.
bool XDrawingImageComponent::XloadImageDataFromFile (const juce::String& fileName, juce::String& error)
{
    if (! XPanelImageFiles::XloadImageFileByName (fileName, imageNameChosen, imageData, error))
        return false;

    imageDataGiven = false;
    return true;
}

bool XDrawingImageComponent::XloadImageDataFromName (juce::String& error)
{
    if (! XPanelImageFiles::XloadImageByName (imageName, imageNameChosen, imageData, error))
        return false;

    // The bytes now belong to the current name, so no reload is outstanding, and they came from a
    // lookup and not from the document.
    imageReloadPending = imageDataGiven = false;
    return true;
}

void XDrawingImageComponent::XaddPanelImages (XPelorandPanelImageConfig& images, QueltoResultStatus& status, juce::String& message)
{
    XaddPanelImage (images, imageData, imageName, true, status, message);
}

bool XDrawingImageComponent::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>*,
                                                 unsigned int& handle, unsigned int)
{
    // The export writes the picture beside the drawing under the name of the image file.
    auto* image = XDxfDocWriter::XaddImage (XUtility::XgetFileName (juce::File::getCurrentWorkingDirectory().getChildFile (imageName)) + ".png", handle);
    // The record gets a pointer to this element's bytes, not a copy, so the element must stay
    // alive and its picture unchanged while the record is in use.
    image->data = &imageData;
    return XDxfDocWriter::XwriteImage (stream, handle, xdxfCorner (origin), width, height, *image);
}

//==============================================================================
const juce::String XDrawingPageButtonComponent::C_buttonTypeTag (" BUTTON_TYPE=\"");
const juce::String XDrawingPageButtonComponent::C_pageNameTag (" PAGE_NAME=\"");
// The label is stored under NAME, which differs from its field name; XloadXMLAttribute reads the
// same word.
const juce::String XDrawingPageButtonComponent::C_buttonLabelTag (" NAME=\"");

void XDrawingPageButtonComponent::XobjectInitialize()
{
    buttonType = 1;
    pageName = buttonLabel = imageName = {};
    systemImage = true;
    imageReloadPending = false;
    imageNameChosen = false;
    imageDataGiven = false;
    XExpandableComponent::XobjectInitialize();
    pasteTargetMask |= imageElementMask;
    width = 80;
    height = 40;
}

void XDrawingPageButtonComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XExpandableComponent::XobjectClone (target, deep);

    // Everything the button saves: a pasted or restored picture button needs its bytes, since
    // its name may be one that names no local file (the unit-side name after a compile).
    if (auto* copy = XsameClassCast (target, *this))
    {
        copy->buttonType = buttonType;
        copy->pageName = pageName;
        copy->buttonLabel = buttonLabel;
        copyPicture (*this, *copy);
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XDrawingPageButtonComponent::XobjectClone: Invalid object type!");
    }
}

bool XDrawingPageButtonComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XExpandableComponent::XloadXMLAttribute (element);
    readPicture (element, imageName, imageData, systemImage, imageDataGiven);
    imageNameChosen = false;
    // An absent attribute gives 1, the same type a new button starts with.
    buttonType = element->hasAttribute ("BUTTON_TYPE") ? XXMLUtility::XreadInt (element, "BUTTON_TYPE") : 1;
    pageName = XXMLUtility::XreadText (element, "PAGE_NAME");
    buttonLabel = XXMLUtility::XreadText (element, "NAME");
    return true;
}

// The page name and the label are free text and go through the escaping append; the type is a
// plain number and needs none.
bool XDrawingPageButtonComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XExpandableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (buttonType == 0 || XXMLUtility::XappendTagValue (stream, C_buttonTypeTag, juce::String (buttonType)))
        && (pageName.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, C_pageNameTag, pageName))
        && (buttonLabel.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, C_buttonLabelTag, buttonLabel))
        && writePicture (stream, imageName, imageData, systemImage, imageDataGiven);
}

bool XDrawingPageButtonComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XSizableComponent::XloadPropertyAttributes (list, editing, layout);
    const bool readOnly = xrowReadOnly (editing, layout);
    list.XaddPropertyData (85, readOnly, juce::var (buttonType));
    list.XaddPropertyData (21, readOnly, pageName);

    // Type 1 shows the label row and type 2 the image row; other types show neither. The list
    // therefore has to be loaded again after row 85 changes.
    if (buttonType == 1)
        list.XaddPropertyData (83, readOnly, buttonLabel);
    else if (buttonType == 2)
        list.XaddPropertyData (84, readOnly, imageName);

    return true;
}

bool XDrawingPageButtonComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XSizableComponent::XupdatePropertyAttributes (property, value))
        return true;

    switch (property)
    {
        case 85:
            // Choosing the type already set is no edit, so the document is not marked modified.
            if ((int) value == buttonType)
                return false;

            // Only the type changes. The label and picture stay, so going from 2 to 1 and back to
            // 2 finds the picture again.
            buttonType = (int) value;
            break;

        case 21: pageName = value.toString(); break;
        case 83: buttonLabel = value.toString(); break;

        case 84:
            if (! XPanelImageFiles::XapplyImageRow (value.toString(), imageName, imageData, imageReloadPending, imageDataGiven))
                return false;

            imageNameChosen = true;
            break;

        default:
            return false;
    }

    // Reached only by the cases that took a value over; the refusals above have returned already.
    XpropagateParentModifiedState (true);
    return true;
}

bool XDrawingPageButtonComponent::XloadImageDataFromFile (const juce::String& fileName, juce::String& error)
{
    if (! XPanelImageFiles::XloadImageFileByName (fileName, imageNameChosen, imageData, error))
        return false;

    imageDataGiven = false;
    return true;
}

bool XDrawingPageButtonComponent::XloadImageDataFromName (juce::String& error)
{
    if (! XPanelImageFiles::XloadImageByName (imageName, imageNameChosen, imageData, error))
        return false;

    imageReloadPending = imageDataGiven = false;
    return true;
}

void XDrawingPageButtonComponent::XaddPanelImages (XPelorandPanelImageConfig& images, QueltoResultStatus& status, juce::String& message)
{
    XaddPanelImage (images, imageData, imageName, true, status, message);
}

// Offers the button's page to the visitor, which may rename it. The visitor works on a local
// reference, so comparing afterwards shows whether it did: with "Main" changed to "Intro",
// pageName follows, the parents are marked modified and listeners are told. Buttons that open no
// page, or name none, are not visited.
void XDrawingPageButtonComponent::XforEachReference (const XReferenceVisit& visit)
{
    if (! XopensPage() || pageName.isEmpty())
        return;

    XReference reference;
    reference.kind = XReference::Kind::page;
    reference.page = pageName;
    visit (reference);

    if (reference.page != pageName)
    {
        pageName = reference.page;
        XpropagateParentModifiedState (true);
        sendChangeMessage();
    }
}

juce::String XDrawingPageButtonComponent::XgetHolderText() const
{
    // A button without a label is still identifiable, by its type and ID.
    return buttonLabel.isNotEmpty() ? buttonLabel : XgetTypeAndIDText();
}

bool XDrawingPageLogoutButtonComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XDrawingPageButtonComponent::XloadPropertyAttributes (list, editing, layout);
    // The base method adds the page row, so it has to run first; a logout button offers no page to
    // choose.
    list.XremovePropertyData (21);
    return true;
}

bool XDrawingPanelLogoutButtonComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XDrawingPageButtonComponent::XloadPropertyAttributes (list, editing, layout);
    // As above, the row can be taken out only once the base method has put it in.
    list.XremovePropertyData (21);
    return true;
}

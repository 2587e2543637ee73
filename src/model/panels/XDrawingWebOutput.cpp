/*
 * Turns each drawing element into text for two streams, the script and the page. The
 * XgenerateWebFiles methods choose a type word, build their field text and markup, and leave the
 * writing order to writeObject; the text helpers share one id scheme, so the parts of an element
 * are told apart by suffix. A method returns false only when the common lines fail. An element
 * that is deliberately left out logs a warning and returns true, so the caller does not take it
 * for a failure.
 */
#include "model/panels/XDrawingComponents.h"

#include "model/panels/XPanelUnitImageNames.h"
#include "model/panels/XWebPanelFiles.h"
#include "model/project/XProjectReferences.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

// What the drawing elements write into generated web control pages: one script object each on
// the common lines, and a div the element scripts position and style.

namespace XDrawingWebText
{
    /** The whole script object and markup of a drawing element: head, common lines, the kind's
        field lines, end; then the comment and the div lines. False when the common lines fail
        (the head stays written, nothing else is). */
    bool writeObject (const XSizableComponent& element, juce::FileOutputStream* page, juce::FileOutputStream* script, int& objectCounter,
                      const juce::String& typeWord, const juce::String& fields, const juce::String& displayWord, const juce::String& markup)
    {
        // The common lines continue the object opened here, so the head has to come first.
        element.XwriteWebObjectHead (script, objectCounter, typeWord);

        if (! element.XwriteWebCommonLines (page, script))
            return false;

        // The fields are the last thing inside the object before its closing brace, so their text
        // ends without a comma.
        XSizableComponent::XwriteWebText (script, fields);
        XSizableComponent::XwriteWebText (script, "\n};\n");
        XSizableComponent::XwriteWebText (page, "   <!-- " + displayWord + " -->\n");
        XSizableComponent::XwriteWebText (page, markup);
        return true;
    }

    /** A div of one part, closed on the same line. */
    juce::String part (const char* cssClass, juce::uint16 id, const char* suffix, bool blankBeforeEnd = true)
    {
        // The id is built from the component ID and the suffix: ID 12 with "_Obj" gives X_12_Obj.
        // Several parts of one element need different suffixes, or their ids would collide.
        return juce::String ("   <div class=\"") + cssClass + "\" id=\"X_" + juce::String (id) + suffix + "\"" + (blankBeforeEnd ? " " : "") + "></div>\n";
    }

    /** An outer box, left open. */
    juce::String box (const char* cssClass, juce::uint16 id)
    {
        // Takes the "_Obj" id for the element as a whole. The caller must add the inner parts and
        // then the closing tag, as the label and the page button do.
        return juce::String ("   <div class=\"") + cssClass + "\" id=\"X_" + juce::String (id) + "_Obj\" >\n";
    }

    // Converts the text to its web form first and makes a script string of the result second. The
    // callers put it straight behind a field name and add no quotes of their own.
    juce::String label (const juce::String& text)
    {
        return XSizableComponent::XwebString (XUtility::XconvertLabelStringToWebLabelString (text));
    }
}

bool XDrawingEllipseComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash&,
                                                  int&, int& objectCounter)
{
    using namespace XDrawingWebText;
    // The halves are whole numbers, rounded down: a width of 61 gives a halfWidth of 30. Only the
    // type word tells a filled ellipse from an outline; the line thickness is written for both.
    return writeObject (*this, page, script, objectCounter, fillArea ? "SolidEllipse" : "Ellipse",
                        "lineThickness:" + juce::String (lineThickness) + ", halfWidth:" + juce::String (width / 2)
                            + ", halfHeight:" + juce::String (height / 2) + "\n",
                        "Ellipse", part ("XEllipseObject", componentID, "_Obj"));
}

bool XDrawingRectangleComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash&,
                                                    int&, int& objectCounter)
{
    using namespace XDrawingWebText;
    // The filled form also carries its line thickness, so both type words come with the same
    // fields.
    return writeObject (*this, page, script, objectCounter, fillArea ? "SolidRectangle" : "Rectangle",
                        "lineThickness:" + juce::String (lineThickness) + "\n", "Rectangle", part ("XRectangleObject", componentID, "_Obj"));
}

bool XDrawingLineComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash&,
                                               int&, int& objectCounter)
{
    using namespace XDrawingWebText;
    return writeObject (*this, page, script, objectCounter, "Line", "lineThickness:" + juce::String (lineThickness) + "\n", "Line",
                        part ("XLineObject", componentID, "_Obj"));
}

bool XDrawingLabelComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash&,
                                                int&, int& objectCounter)
{
    using namespace XDrawingWebText;
    // Converted once and used for both fields, which therefore start out with the same text.
    const auto text = label (labelText);
    return writeObject (*this, page, script, objectCounter, "Label", "objLabel:" + text + ", labelText:" + text, "Label",
                        box ("XLabelObject", componentID) + part ("XLabelName", componentID, "_Name", false) + "   </div>\n");
}

bool XDrawingImageComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash&,
                                                int&, int& objectCounter)
{
    using namespace XDrawingWebText;
    // Asks for the name in the same way as writePicture does when saving, so the page and the
    // document refer to the picture by the same name.
    return writeObject (*this, page, script, objectCounter, "Image", "image:" + XwebString (XPanelUnitImageNames::XnameOf (imageData, imageName)) + "\n", "Image",
                        part ("XImageObject", componentID, "_Obj"));
}

bool XDrawingPageButtonComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash&,
                                                     int&, int& objectCounter)
{
    using namespace XDrawingWebText;

    // A button of a page that is not there is left off (the project's compile names it): it
    // would open a file no compile writes.
    if (XopensPage() && ! XProjectReferences::XdocumentHoldsPage (*this, pageName))
    {
        XLogger::Xlog (XLOG_WARNING, "XDrawingPageButtonComponent::XgenerateWebFiles: page button X_" + juce::String ((int) componentID)
                                         + " opens page " + XLogger::XoutsideText (pageName) + ", which is not there, and is left out");
        // Returns before anything is written and before objectCounter is handed on, so the
        // elements that follow are numbered as if this button did not exist.
        return true;
    }

    // Types other than 1 and 2 get an empty type word but are still written.
    const juce::String typeWord = buttonType == 1 ? "PageButton" : buttonType == 2 ? "PageImageButton" : "";
    juce::String fields;

    // More fields follow, so this one ends with a comma; a button of another type starts directly
    // with objLabel.
    if (buttonType == 2)
        fields << "image:" << XwebString (XPanelUnitImageNames::XnameOf (imageData, imageName)) << ", ";

    // The link is the page's file stem plus ".html". The stem has to come from XgetPageFileStem
    // and not from the raw page name, so that the naming rule stays in one place.
    fields << "objLabel:" << label (buttonLabel) << ", page:" << XwebString (XWebPanelFiles::XgetPageFileStem (pageName) + ".html") << "\n";

    // The box holds two parts, one for the name and one for the action, and is closed here after
    // both.
    return writeObject (*this, page, script, objectCounter, typeWord, fields, "Page Button",
                        box ("XButtonObject", componentID) + part ("XButtonName", componentID, "_Name", false)
                            + part ("XButtonAction", componentID, "_Action", false) + "   </div>\n");
}

// Neither stream is touched, and true lets the rest of the page be generated.
bool XDrawingWebBrowserComponent::XgenerateWebFiles (juce::FileOutputStream*, juce::FileOutputStream*, XWebControlHash&, int&, int&)
{
    XLogger::Xlog (XLOG_WARNING, "XDrawingWebBrowserComponent::XgenerateWebFiles: a web page cannot show a web browser element (X_"
                                   + juce::String (componentID) + "); it is left out of the page");
    return true;
}

#include "dialogs/XZidadidProjectPasswordDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"

namespace PasswordText
{
    constexpr XLabelTextID deviceSecurityRow = 217, clearPasswordRow = 222, changePasswordRow = 223, addPasswordRow = 224;
    constexpr int newPasswordMismatchLiteral = 46, invalidPasswordLiteral = 47, clearQuestionLiteral = 48,
                  noPasswordLiteral = 128, hasPasswordLiteral = 129, enterPasswordLiteral = 130, enterNewPasswordLiteral = 131,
                  confirmPasswordLiteral = 132, passwordSetLiteral = 133, passwordClearedLiteral = 134;
}

XZidadidProjectPasswordDialog* XZidadidProjectPasswordDialog::C_Singleton = nullptr;
XZidadidProjectPasswordScreen* XZidadidProjectPasswordDialog::C_passwordScreen = nullptr;
XScrollWindow* XZidadidProjectPasswordDialog::C_passwordScroll = nullptr;

//==============================================================================
XZidadidProjectPasswordScreen::XZidadidProjectPasswordScreen()
{
    clearButton.setButtonText (XLabelText::XgetLabel (PasswordText::clearPasswordRow));
    setButton.setButtonText (XLabelText::XgetLabel (PasswordText::changePasswordRow));
    clearButton.addListener (this);
    setButton.addListener (this);
    setSize (500, 60);
}

juce::String XZidadidProjectPasswordScreen::XhashText (const juce::String& password)
{
    return juce::String (password.hashCode64());
}

void XZidadidProjectPasswordScreen::XsetProject (XProjectContainer* newProject)
{
    project = newProject;
    projectBound = project != nullptr;

    if (projectBound)
    {
        hasPassword = project->key.isNotEmpty();
        setButton.setButtonText (XLabelText::XgetLabel (hasPassword ? PasswordText::changePasswordRow : PasswordText::addPasswordRow));
        clearButton.setEnabled (hasPassword);
        addAndMakeVisible (clearButton);
        addAndMakeVisible (setButton);
        setSize (getWidth(), 75);
    }
    else
    {
        removeChildComponent (&clearButton);
        removeChildComponent (&setButton);
        setSize (getWidth(), 10);
    }

    resized();
    repaint();
}

void XZidadidProjectPasswordScreen::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);

    if (! projectBound)
        return;

    XBaseDialog::XpaintGroupBox (g, getWidth(), groupTop, 55, XLabelText::XgetLabel (PasswordText::deviceSecurityRow));
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    g.setColour (XGUIConstant::C_dialogScreenTextColour);
    g.drawText (XLiteral::XgetLiteral (hasPassword ? PasswordText::hasPasswordLiteral : PasswordText::noPasswordLiteral), 75, 30, getWidth() - 325, 20,
                juce::Justification::centredLeft, true);
}

void XZidadidProjectPasswordScreen::resized()
{
    if (! projectBound)
        return;

    clearButton.setBounds (getWidth() - 250, 30, 90, 25);
    setButton.setBounds (getWidth() - 160, 30, 90, 25);
}

void XZidadidProjectPasswordScreen::buttonClicked (juce::Button* button)
{
    if (! projectBound || project == nullptr)
        return;

    if (button == &setButton)
        xsetPassword();
    else if (button == &clearButton)
        xclearPassword();
}

bool XZidadidProjectPasswordScreen::xcheckOldPassword()
{
    juce::String entry;

    if (! XMessageBox::XgetUserStringInput (XLabelText::XgetLabel (PasswordText::changePasswordRow), XLiteral::XgetLiteral (PasswordText::enterPasswordLiteral), entry, true))
        return false;

    if (entry.isNotEmpty() && XhashText (entry) == project->key)
        return true;

    XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PasswordText::invalidPasswordLiteral));
    return false;
}

void XZidadidProjectPasswordScreen::xsetPassword()
{
    if (hasPassword && ! xcheckOldPassword())
        return;

    const auto title = XLabelText::XgetLabel (PasswordText::changePasswordRow);
    juce::String first, second;

    if (! XMessageBox::XgetUserStringInput (title, XLiteral::XgetLiteral (PasswordText::enterNewPasswordLiteral), first, true)
        || ! XMessageBox::XgetUserStringInput (title, XLiteral::XgetLiteral (PasswordText::confirmPasswordLiteral), second, true))
        return;

    if (first != second)
    {
        XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (PasswordText::newPasswordMismatchLiteral));
        return;
    }

    // An empty password would lock the project behind an entry no check accepts.
    if (first.isEmpty())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PasswordText::invalidPasswordLiteral));
        return;
    }

    project->XsetProjectKey (XhashText (first));
    XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (PasswordText::passwordSetLiteral));
    XsetProject (project);
}

void XZidadidProjectPasswordScreen::xclearPassword()
{
    if (hasPassword && ! xcheckOldPassword())
        return;

    if (! XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (PasswordText::clearQuestionLiteral)))
        return;

    project->key = {};
    project->XpropagateParentModifiedState (true);
    clearButton.setEnabled (false);
    XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (PasswordText::passwordClearedLiteral));
    XsetProject (project);
}

//==============================================================================
XZidadidProjectPasswordDialog* XZidadidProjectPasswordDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidProjectPasswordDialog();

    return C_Singleton;
}

XZidadidProjectPasswordDialog::XZidadidProjectPasswordDialog()
{
    C_passwordScreen = new XZidadidProjectPasswordScreen();
    C_passwordScroll = XattachScreen (*this, *C_passwordScreen);

    XaddOkCancelButtons (*this, this, &okButton, nullptr);
    setSize (550, 150);
}

XZidadidProjectPasswordDialog::~XZidadidProjectPasswordDialog()
{
    XdeleteScreen (C_passwordScroll, C_passwordScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidProjectPasswordDialog::XsetupDialog (XProjectContainer* newProject)
{
    project = newProject;
    C_passwordScreen->XsetProject (newProject);
}

void XZidadidProjectPasswordDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadidProjectPasswordDialog::resized()
{
    XlayoutScreenDialog (*this, C_passwordScroll, C_passwordScreen, 480, &okButton, nullptr);
}

void XZidadidProjectPasswordDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XexitDialog (0);
}

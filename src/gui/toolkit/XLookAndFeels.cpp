/*
 * Builds the five look-and-feel objects into one static holder and gives the general one its
 * stored font. Start-up reaches it through a function pointer: the install step only stores the
 * address of the create method, so nothing is built until the settings call it. Creating also
 * registers an object that JUCE deletes at shutdown, which empties the holder.
 */
#include "gui/toolkit/XLookAndFeels.h"

#include "services/XSystemSetting.h"

XLookAndFeels XLookAndFeels::C_Singleton;

namespace XLookAndFeelsDetail
{
    /** Deletes the look-and-feels when the framework shuts down, while it can still take
        them: the singleton itself would only go after the framework, at the program's exit. */
    struct DeletedWithTheFramework : public juce::DeletedAtShutdown
    {
        ~DeletedWithTheFramework() override
        {
            // Cleared so that a later create registers a new shutdown object instead of relying on
            // this deleted one.
            pending = nullptr;
            XLookAndFeels::XdeleteLookAndFeels();
        }

        static inline DeletedWithTheFramework* pending = nullptr;
    };
}

void XLookAndFeels::XinstallStartUpStep()
{
    XSystemSetting::C_userInterfaceStartUp = &XLookAndFeels::XcreateLookAndFeels;
}

void XLookAndFeels::XdeleteLookAndFeels()
{
    auto& l = C_Singleton;
    l.generalLookAndFeel.reset();
    l.tavlinLookAndFeel.reset();
    l.tavlinSmallLabelLookAndFeel.reset();
    l.tavlinMediumLabelLookAndFeel.reset();
    l.tavlinLargeLabelLookAndFeel.reset();
}

void XLookAndFeels::XcreateLookAndFeels()
{
    JUCE_ASSERT_MESSAGE_THREAD

    using XLookAndFeelsDetail::DeletedWithTheFramework;

    // One registration is enough however often the look-and-feels are rebuilt.
    if (DeletedWithTheFramework::pending == nullptr)
        DeletedWithTheFramework::pending = new DeletedWithTheFramework();

    auto& l = C_Singleton;
    l.generalLookAndFeel = std::make_unique<XLookAndFeel>();
    l.tavlinLookAndFeel = std::make_unique<TavlinLookAndFeel>();
    l.tavlinSmallLabelLookAndFeel = std::make_unique<TavlinSmallLabelLookAndFeel>();
    l.tavlinMediumLabelLookAndFeel = std::make_unique<TavlinMediumLabelLookAndFeel>();
    l.tavlinLargeLabelLookAndFeel = std::make_unique<TavlinLargeLabelLookAndFeel>();

    XapplyStoredFonts (*l.generalLookAndFeel);
}

void XLookAndFeels::XapplyStoredFonts (XLookAndFeel& lookAndFeel)
{
    auto& s = XSystemSetting::C_Singleton;
    const auto language = s.language;

    if (s.selectedFont[language].isNotEmpty())
    {
        // The tests run in order: a name already applied needs nothing, an installed one is
        // applied by the second test, and only when that fails is a preferred font picked and its
        // name stored.
        if (s.selectedFont[language] != lookAndFeel.currentTypefaceName
            && ! lookAndFeel.XsetDefaultFontTypeFaceName (s.selectedFont[language])
            && lookAndFeel.XpickPerferredFonts())
        {
            s.selectedFont[language] = lookAndFeel.currentTypefaceName;
        }

        // Compared after the font step, because picking a preferred font can change the class; the
        // stored class wins.
        if (s.fontSize[language] != lookAndFeel.fontSizeIndex)
            lookAndFeel.XsetFontSizeClass (s.fontSize[language]);
    }
    else if (lookAndFeel.XpickPerferredFonts())
    {
        s.selectedFont[language] = lookAndFeel.currentTypefaceName;
        s.fontSize[language] = lookAndFeel.fontSizeIndex;
    }
}

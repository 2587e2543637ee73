#pragma once

#include "gui/toolkit/TavlinLookAndFeel.h"
#include "gui/toolkit/XLookAndFeel.h"

#include <memory>

/** The program's look-and-feels: the general one and the touch-panel ones with their three
    label sizes, made at start-up with the fonts of the current language. */
class XLookAndFeels
{
public:
    std::unique_ptr<XLookAndFeel> generalLookAndFeel;
    std::unique_ptr<TavlinLookAndFeel> tavlinLookAndFeel;
    std::unique_ptr<TavlinSmallLabelLookAndFeel> tavlinSmallLabelLookAndFeel;
    std::unique_ptr<TavlinMediumLabelLookAndFeel> tavlinMediumLabelLookAndFeel;
    std::unique_ptr<TavlinLargeLabelLookAndFeel> tavlinLargeLabelLookAndFeel;

    static XLookAndFeels C_Singleton;

    /** Makes the settings' start-up (XSystemSetting::XinitializeApplication) build the
        look-and-feels; the program calls it before start-up. */
    static void XinstallStartUpStep();

    /** Builds the five look-and-feels and applies the stored font and font-size class of the
        current language; with no stored font, picks a preferred one and stores it. They are
        deleted when the framework shuts down, if not before. Message thread only. */
    static void XcreateLookAndFeels();

    /** Deletes the five look-and-feels. */
    static void XdeleteLookAndFeels();

    /** Applies the stored font and font-size class of the current language to the general
        look-and-feel; with no stored font, picks a preferred one and stores it. */
    static void XapplyStoredFonts (XLookAndFeel& lookAndFeel);
};

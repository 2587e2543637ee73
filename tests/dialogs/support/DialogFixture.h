#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "services/ServicesTestSupport.h"

/** Dialogs built without a window: the program's colours and outlines set up as at its start,
    and every dialog built by the test deleted at its end. */
class DialogFixture : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        XGUIConstant::XinitializeConstant();
    }

    void TearDown() override
    {
        XBaseDialog::XdeleteAllDialogs();
        XGUIConstant::XreleaseConstant();
        ServicesFixture::TearDown();
    }
};

#pragma once

/** What a save of a project came to: saved, failed (the user was told why), cancelled by the
    user (a question's or a file chooser's Cancel: the step that asked for the save stops as
    well), or the user's choice to save the project under another name instead (the file had
    been changed by another program since). True only when saved. */
struct XProjectSaveResult
{
    enum class Kind { saved, failed, cancelled, saveAs };

    Kind kind = Kind::failed;

    explicit operator bool() const noexcept { return kind == Kind::saved; }
    bool XwasCancelled() const noexcept { return kind == Kind::cancelled; }
    bool XwantsSaveAs() const noexcept { return kind == Kind::saveAs; }

    static XProjectSaveResult Xsaved() noexcept { return { Kind::saved }; }
    static XProjectSaveResult Xfailed() noexcept { return { Kind::failed }; }
    static XProjectSaveResult Xcancelled() noexcept { return { Kind::cancelled }; }
};

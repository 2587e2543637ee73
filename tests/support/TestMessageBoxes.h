#pragma once

#include "services/XMessageBox.h"

#include <deque>

/** Answers message boxes, file choosers and dialogs in place of the user while it lives, and
    keeps what they asked. Answers are taken from the queue; when it is empty the default answer
    is given (0: Cancel/No; a dialog ends with its cancel result). */
class TestMessageBoxes : public XMessageBoxResponder
{
public:
    TestMessageBoxes() : previous (XMessageBox::XsetResponder (this)) {}
    ~TestMessageBoxes() override { XMessageBox::XsetResponder (previous); }

    int XrespondToBox (const XMessageBoxRequest& request, juce::String& reply) override
    {
        requests.push_back (request);

        if (answers.empty())
            return request.kind == XMessageBoxRequest::Kind::dialog ? request.cancelResult : defaultAnswer;

        auto answer = answers.front();
        answers.pop_front();

        if (answer.second.isNotEmpty())
            reply = answer.second;

        return answer.first;
    }

    /** Queues the next answer: the button (1 first, 0 second) and, for text and files, the reply. */
    void answer (int button, const juce::String& reply = {}) { answers.push_back ({ button, reply }); }

    /** The texts of the boxes shown so far, in order. */
    juce::StringArray messages() const
    {
        juce::StringArray texts;

        for (auto& r : requests)
            texts.add (r.message);

        return texts;
    }

    std::vector<XMessageBoxRequest> requests;
    std::deque<std::pair<int, juce::String>> answers;
    int defaultAnswer = 0;

private:
    XMessageBoxResponder* previous = nullptr;
};

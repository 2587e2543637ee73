#pragma once

#include "services/XMessageBox.h"

#include <deque>
#include <functional>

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

/** While it lives, answers one dialog as the user does and passes every other box to a queue of
    answers: `answer` is called when the dialog whose content `dialog` gives is shown, acts in it
    (types, presses its Ok) and returns its result. */
class DialogAnswerer : public XMessageBoxResponder
{
public:
    DialogAnswerer (TestMessageBoxes& queueToUse, std::function<juce::Component*()> dialogToAnswer, std::function<int()> answerToGive)
        : queue (queueToUse), dialog (std::move (dialogToAnswer)), answer (std::move (answerToGive)), previous (XMessageBox::XsetResponder (this))
    {
    }

    ~DialogAnswerer() override { XMessageBox::XsetResponder (previous); }

    int XrespondToBox (const XMessageBoxRequest& request, juce::String& reply) override
    {
        auto* shown = dialog();

        if (request.kind != XMessageBoxRequest::Kind::dialog || shown == nullptr || request.content != shown)
            return queue.XrespondToBox (request, reply);

        ++answered;
        return answer();
    }

    int answered = 0;

private:
    TestMessageBoxes& queue;
    std::function<juce::Component*()> dialog;
    std::function<int()> answer;
    XMessageBoxResponder* previous = nullptr;
};

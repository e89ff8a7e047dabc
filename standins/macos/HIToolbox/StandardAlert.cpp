// StandardAlert.cpp — the headless standard alert: records what would be shown and answers
// with the button the scripted user chose.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "HIToolbox/Dialogs.h"
#include "HIToolbox/testing_alerts.h"

namespace {

struct AlertState {
    std::vector<qm_testing::ShownAlert> shown;
    std::deque<short> answers;
    std::function<bool(const qm_testing::ShownAlert&, short*)> source;
};

AlertState& State()
{
    static AlertState state;
    return state;
}

std::string PascalText(ConstStringPtr text)
{
    if (text == nullptr)
        return std::string();
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

}  // namespace

OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec* inAlertParam, SInt16* outItemHit)
{
    if (inError == nullptr || outItemHit == nullptr)
        return paramErr;
    qm_testing::ShownAlert a;
    a.kind = inAlertType;
    a.error = PascalText(inError);
    a.explanation = PascalText(inExplanation);
    if (inAlertParam == nullptr) {
        a.hasDefaultButton = true;
        a.defaultText = "OK";
        a.defaultButton = kAlertStdAlertOKButton;
    } else {
        a.hasDefaultButton = inAlertParam->defaultText != nullptr;
        a.defaultText = PascalText(inAlertParam->defaultText);
        a.hasCancelButton = inAlertParam->cancelText != nullptr;
        a.cancelText = PascalText(inAlertParam->cancelText);
        a.hasOtherButton = inAlertParam->otherText != nullptr;
        a.otherText = PascalText(inAlertParam->otherText);
        a.helpButton = inAlertParam->helpButton != 0;
        a.movable = inAlertParam->movable != 0;
        a.defaultButton = inAlertParam->defaultButton;
        a.cancelButton = inAlertParam->cancelButton;
        a.position = inAlertParam->position;
    }
    AlertState& s = State();
    a.answer = kAlertStdAlertOKButton;
    short chosen = 0;
    std::function<bool(const qm_testing::ShownAlert&, short*)> source = s.source;
    if (source && source(a, &chosen)) {
        a.answer = chosen;
    } else if (!s.answers.empty()) {
        a.answer = s.answers.front();
        s.answers.pop_front();
    }
    s.shown.push_back(a);
    *outItemHit = a.answer;
    return noErr;
}

namespace qm_testing {

void QueueAlertAnswer(short button)
{
    State().answers.push_back(button);
}

void SetAlertAnswerSource(std::function<bool(const ShownAlert&, short*)> source)
{
    State().source = std::move(source);
}

void ResetAlerts()
{
    State().shown.clear();
    State().answers.clear();
    State().source = nullptr;
}

long AlertCount()
{
    return static_cast<long>(State().shown.size());
}

const ShownAlert* AlertAt(long index)
{
    const auto& shown = State().shown;
    if (index < 0 || static_cast<size_t>(index) >= shown.size())
        return nullptr;
    return &shown[static_cast<size_t>(index)];
}

}  // namespace qm_testing

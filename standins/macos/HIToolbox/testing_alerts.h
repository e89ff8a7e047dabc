// testing_alerts.h — test face of the standard alert: choose the button the scripted user
// presses, and read back every alert that was shown.
#pragma once
#include <functional>
#include <string>

#include "MacTypes.h"

namespace qm_testing {

// One alert as StandardAlert received it; texts without their length byte, an absent
// button title as an empty text with has... false.
struct ShownAlert {
    short kind = 0;
    std::string error;
    std::string explanation;
    bool hasDefaultButton = false;
    std::string defaultText;
    bool hasCancelButton = false;
    std::string cancelText;
    bool hasOtherButton = false;
    std::string otherText;
    bool helpButton = false;
    bool movable = false;
    short defaultButton = 0;
    short cancelButton = 0;
    unsigned short position = 0;
    short answer = 0;  // the button the scripted user pressed
};

// The next alerts are answered with these buttons, in order; once they are used up every
// alert is answered with button 1.
void QueueAlertAnswer(short button);
// Asked first for every alert: true with the button when it answers the alert. An empty
// function (the default, and after a reset) answers none.
void SetAlertAnswerSource(std::function<bool(const ShownAlert&, short*)> source);
// Forgets the recorded alerts and the queued answers.
void ResetAlerts();
long AlertCount();
const ShownAlert* AlertAt(long index);  // 0 = the first shown; null beyond the end

}  // namespace qm_testing

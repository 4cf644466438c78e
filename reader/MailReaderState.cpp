/*
 * Decides what setMailID does with a new mail id: nothing, ignore it, or show it from the start.
 */
#include "MailReaderState.h"

namespace MailReaderState {

Step stepFor(int id, int currentId, int state, bool isGroupId)
{
    // The same id is shown again whenever the state is not Shown, for example ShowAgain.
    if (id == currentId && state == Shown)
        return Step::Nothing;
    if (id == -1 || id == 0 || isGroupId)
        return Step::Ignore;
    return Step::Show;
}

} // namespace MailReaderState

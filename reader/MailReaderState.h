#pragma once
// The reading pane's rules that need no window: what a new mail id does to the pane, when a body that
// is not there is tried again.
namespace MailReaderState {

// The pane's state values: the body was handed to the view (or an ignored id came), or the mail is
// to be shown again in full. Any other value is the engine's answer while the body is not available.
enum State { Shown = 0, ShowAgain = 3 };

// What setMailID does with an id.
enum class Step {
    Nothing,   // the mail is already shown and the pane is idle
    Ignore,    // -1, 0 or a list group id: only the state becomes Shown, the pane keeps its content
    Show       // show the mail from the start
};
Step stepFor(int id, int currentId, int state, bool isGroupId);

// Whether the id names another mail than the one shown (the account is read again then).
inline bool isOtherMail(int id, int currentId) { return id != currentId; }

// A body the engine cannot give (or WebKit cannot show) is tried this many times more before the
// pane says so.
constexpr int kBodyRetries = 3;
// The pause between two tries of a body the engine does not have yet.
constexpr int kBodyRetryMs = 1500;
// After `attempt` failed tries (counted from 1): try again, or give up and show the error.
inline bool shouldRetry(int attempt) { return attempt <= kBodyRetries; }

} // namespace MailReaderState

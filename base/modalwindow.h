// Whether a message, question or modal window (an editor) is open: another
// question then waits, and a running copy asked to quit for an update answers
// "busy". Counted by the message seam in dialogs.cpp.
#pragma once

bool ModalWindowOpen();

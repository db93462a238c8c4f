#pragma once
// The wait cursor over the program's windows while it is busy, as a native
// program shows it: set and pushed to the display before the work starts,
// restored after. No event is processed in between, so no timer fires and
// no input is handled while the work runs.

#include "elements/picture_stream.h"

namespace elements {

class TBusyCursor final : public TBusySignal {
public:
    TBusyCursor() = default;
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
    // A Begin without its End is ended here.
    ~TBusyCursor() override;

    void Begin() override;
    void End() override;

private:
    bool shown_ = false;
};

} // namespace elements

#pragma once
// THIApplication: the application's name as the window system shows it, and
// the path of the running program.

#include "elements/element.h"

#include <string>

namespace elements {

// Points: offered value ExePath.
class THIApplication final : public TElement {
public:
    // The application name that Qt gives the window system (the taskbar's text).
    void SetTitle(const std::string& title);
    const std::string& Title() const { return title_; }

    // vkText: the full path of the running program.
    void OfferExePath(TData& value);

    const char* ClassName() const override { return "THIApplication"; }
    std::vector<TPoint> Points() override;

private:
    std::string title_;
};

} // namespace elements

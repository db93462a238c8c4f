/*
 * Builds one scaler per target, sends every source row to each of them, then collects each
 * scaler's output in the targets' order. The scalers are held as a variant. A target with a side
 * of 0 or less holds monostate, which takes no rows and yields an empty image. Results is meant
 * for after the last row.
 */
#include "convert/row_scalers.h"

namespace convert {

namespace {

// Monostate is filtered out at compile time, so `visit` only has to compile for the real scaler
// types.
template <typename Visit>
void ForEachScaler(auto& scalers, Visit visit)
{
    for (auto& scaler : scalers) {
        std::visit(
            [&](auto& s) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(s)>, std::monostate>) {
                    visit(s);
                }
            },
            scaler);
    }
}

} // namespace

RowScalers::RowScalers(std::int32_t sourceWidth, std::int32_t sourceHeight, std::span<const ScaleTarget> targets,
                       Filter filter, Light light)
{
    scalers_.reserve(targets.size());
    for (const auto& [width, height] : targets) {
        if (width <= 0 || height <= 0) {
            // The placeholder keeps each scaler at its target's index, so Results can answer in
            // the targets' order.
            scalers_.emplace_back(std::monostate{});
            continue;
        }
        // When IsWholeEnlargement holds, nearest pixel is used whatever filter was asked for.
        // NearestRows is never given `light`.
        switch (IsWholeEnlargement(sourceWidth, sourceHeight, width, height) ? Filter::Nearest : filter) {
        case Filter::Nearest: scalers_.emplace_back(NearestRows(sourceWidth, sourceHeight, width, height)); break;
        case Filter::Area: scalers_.emplace_back(AreaScaler(sourceWidth, sourceHeight, width, height, light)); break;
        case Filter::Lanczos:
            scalers_.emplace_back(Resampler(Kernel::Lanczos3, sourceWidth, sourceHeight, width, height, light));
            break;
        case Filter::Mitchell:
            scalers_.emplace_back(Resampler(Kernel::Mitchell, sourceWidth, sourceHeight, width, height, light));
            break;
        }
    }
}

void RowScalers::AddRow(std::int32_t y, const std::uint8_t* rgba)
{
    ForEachScaler(scalers_, [&](auto& scaler) { scaler.AddRow(y, rgba); });
}

void RowScalers::AddOpaqueRow(std::int32_t y, const std::uint8_t* rgb, int bytesPerPixel, bool bgr)
{
    ForEachScaler(scalers_, [&](auto& scaler) { scaler.AddOpaqueRow(y, rgb, bytesPerPixel, bgr); });
}

std::vector<picture::RgbaImage> RowScalers::Results() const
{
    std::vector<picture::RgbaImage> images;
    images.reserve(scalers_.size());
    for (const Scaler& scaler : scalers_) {
        images.push_back(std::visit(
            [](const auto& s) {
                if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::monostate>) {
                    return picture::RgbaImage{};
                } else {
                    return s.Result();
                }
            },
            scaler));
    }
    return images;
}

} // namespace convert

#pragma once

#include "platform/status_codes.h"

namespace torvi {

// The statuses of the SVG engine, beside the common ones.
inline constexpr Status SVG_STATUS_TIMEOUT{-4079};            ///< A time slice is used up; the walk can resume.
inline constexpr Status SVG_STATUS_DONE{-4080};               ///< The walk of this subtree is complete.
inline constexpr Status SVG_STATUS_SKIP{-4081};               ///< Skip this node, go on with its siblings.
inline constexpr Status SVG_STATUS_STOP_SIBLINGS{-4082};      ///< Skip the remaining siblings.
inline constexpr Status SVG_STATUS_NOT_RENDERED{-4083};       ///< The node is not rendered.
inline constexpr Status SVG_STATUS_WRONG_KIND{-4085};         ///< A value of another kind, or a kind without default.
inline constexpr Status SVG_STATUS_INVALID_ANIMATION{-4086};  ///< Only that animation is disabled.
inline constexpr Status SVG_STATUS_REFERENCE_CYCLE{-4087};    ///< A use element would instantiate its own ancestor.
inline constexpr Status SVG_STATUS_NOT_READY{-4090};          ///< An image is not decoded yet.
inline constexpr Status SVG_STATUS_SYNTAX_ERROR{-4091};       ///< Text not well formed or not fully consumed.
inline constexpr Status SVG_STATUS_BAD_ARGUMENT{-4093};       ///< An argument out of range.
inline constexpr Status SVG_STATUS_NEGATIVE_VALUE{-4094};     ///< A negative size or radius.

}  // namespace torvi

// How the layouters leave a topic placed within its branch: the ways the branch grows and the side
// of its parent it lies on.
#pragma once

#include <cstdint>

#include "platform/EnumSets.h"

namespace iw {

// The ways a topic's branch grows; none set reads as right and down. The sets named like the
// values let callers combine them (dfGrowsRight | dfGrowsDown).
enum class TDirectionFlag : uint8_t { dfGrowsRight, dfGrowsLeft, dfGrowsDown, dfGrowsUp };
using TDirectionFlags = TEnumSet<TDirectionFlag>;
inline constexpr TDirectionFlags dfGrowsRight{TDirectionFlag::dfGrowsRight};
inline constexpr TDirectionFlags dfGrowsLeft{TDirectionFlag::dfGrowsLeft};
inline constexpr TDirectionFlags dfGrowsDown{TDirectionFlag::dfGrowsDown};
inline constexpr TDirectionFlags dfGrowsUp{TDirectionFlag::dfGrowsUp};

enum class TLayoutSide : uint8_t { lsCentre = 1, lsRight = 2, lsLeft = 3 };

}  // namespace iw

#pragma once
// The math of every subsystem in one include.
#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

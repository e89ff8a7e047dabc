// ZIM_GlobalRects.cpp — fitting a rectangle into a target with its aspect ratio kept (float,
// 16.16 fixed point and packed-point forms) and centring one rectangle in another.
#include <cstdint>

#include "foundation/OS_DataHelpers.h"
#include "foundation/ZIM_GlobalHelpers.h"

namespace {

// 16.16 arithmetic on explicit 32-bit values. Sums wrap at 32 bits; products and quotients
// that leave the range saturate, and a division by zero answers the largest value of the
// dividend's sign, as the platform's fixed-point division does.
Fixed FixedAdd(Fixed a, Fixed b)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

Fixed FixedSub(Fixed a, Fixed b)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

Fixed Saturate(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<Fixed>(v);
}

Fixed FixedMul(Fixed a, Fixed b)
{
    return Saturate((static_cast<int64_t>(a) * b) >> 16);
}

Fixed FixedDiv(Fixed a, Fixed b)
{
    if (b == 0)
        return a < 0 ? INT32_MIN : INT32_MAX;
    return Saturate(static_cast<int64_t>(a) * 65536 / b);
}

constexpr Fixed kFixedTwo = 2 * 65536;

}  // namespace

float ZIM_FloatPositionRectInRect(float targetTop, float targetLeft, float targetBottom, float targetRight,
                                  float& top, float& left, float& bottom, float& right, short centre,
                                  short& widthLimited)
{
    float targetHeight = targetBottom - targetTop;
    float targetWidth = targetRight - targetLeft;
    float height = bottom - top;
    float width = right - left;
    float scale = targetWidth / width;
    if (targetHeight >= height * scale) {
        right = left + targetWidth;
        bottom = top + height * scale;
        widthLimited = 1;
    } else {
        scale = targetHeight / height;
        bottom = top + targetHeight;
        right = left + width * scale;
        widthLimited = 0;
    }
    if (centre != 0) {
        float newHeight = bottom - top;
        float newWidth = right - left;
        top = targetTop + (targetHeight - newHeight) / 2;
        left = targetLeft + (targetWidth - newWidth) / 2;
        bottom = top + newHeight;
        right = left + newWidth;
    }
    return scale;
}

Fixed ZIM_FixedPositionRectInRect(Fixed targetTop, Fixed targetLeft, Fixed targetBottom, Fixed targetRight,
                                  Fixed& top, Fixed& left, Fixed& bottom, Fixed& right, short centre,
                                  short& widthLimited)
{
    Fixed targetHeight = FixedSub(targetBottom, targetTop);
    Fixed targetWidth = FixedSub(targetRight, targetLeft);
    Fixed height = FixedSub(bottom, top);
    Fixed width = FixedSub(right, left);
    Fixed scale = FixedDiv(targetWidth, width);
    if (targetHeight >= FixedMul(height, scale)) {
        right = FixedAdd(left, targetWidth);
        bottom = FixedAdd(top, FixedMul(height, scale));
        widthLimited = 1;
    } else {
        scale = FixedDiv(targetHeight, height);
        bottom = FixedAdd(top, targetHeight);
        right = FixedAdd(left, FixedMul(width, scale));
        widthLimited = 0;
    }
    if (centre != 0) {
        Fixed newHeight = FixedSub(bottom, top);
        Fixed newWidth = FixedSub(right, left);
        top = FixedAdd(targetTop, FixedDiv(FixedSub(targetHeight, newHeight), kFixedTwo));
        left = FixedAdd(targetLeft, FixedDiv(FixedSub(targetWidth, newWidth), kFixedTwo));
        bottom = FixedAdd(top, newHeight);
        right = FixedAdd(left, newWidth);
    }
    return scale;
}

Fixed ZIM_PositionRectInRect(int32_t targetTopLeft, int32_t targetBottomRight, Rect* rect)
{
    if (rect == nullptr)
        return 0;
    // A packed point: vertical coordinate in bits 0-15, horizontal in bits 16-31.
    Fixed targetTop = Int16ToFixed(OS_GetHi(targetTopLeft));
    Fixed targetLeft = Int16ToFixed(OS_GetLo(targetTopLeft));
    Fixed targetBottom = Int16ToFixed(OS_GetHi(targetBottomRight));
    Fixed targetRight = Int16ToFixed(OS_GetLo(targetBottomRight));
    Fixed top = Int16ToFixed(rect->top);
    Fixed left = Int16ToFixed(rect->left);
    Fixed bottom = Int16ToFixed(rect->bottom);
    Fixed right = Int16ToFixed(rect->right);
    short widthLimited = 0;
    Fixed scale = ZIM_FixedPositionRectInRect(targetTop, targetLeft, targetBottom, targetRight, top, left, bottom,
                                              right, 1, widthLimited);
    rect->top = FixedToInt16(top);
    rect->left = FixedToInt16(left);
    rect->bottom = FixedToInt16(bottom);
    rect->right = FixedToInt16(right);
    return scale;
}

Fixed ZIM_XRectPositionRectInRect(int32_t targetTopLeft, int32_t targetBottomRight, Rect* rect)
{
    if (rect == nullptr)
        return 0;
    Rect copy = *rect;
    Fixed scale = ZIM_PositionRectInRect(targetTopLeft, targetBottomRight, &copy);
    *rect = copy;
    return scale;
}

Rect* ZIM_CenterRectAndResize(Rect* dest, const Rect* source)
{
    if (dest == nullptr || source == nullptr)
        return dest;
    long destWidth = static_cast<long>(dest->right) - dest->left;
    long destHeight = static_cast<long>(dest->bottom) - dest->top;
    long width = static_cast<long>(source->right) - source->left;
    long height = static_cast<long>(source->bottom) - source->top;
    long left = dest->left + (destWidth - width) / 2;
    long top = dest->top + (destHeight - height) / 2;
    dest->left = static_cast<short>(left);
    dest->right = static_cast<short>(left + width);
    dest->top = static_cast<short>(top);
    dest->bottom = static_cast<short>(top + height);
    return dest;
}

// BackBuffer: the rendered background of the setup window, copied on every paint.
#pragma once

#include "Handles.h"

class BackBuffer {
public:
    BackBuffer() = default;
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    void replace(UniqueHBitmap bitmap) { m_bitmap = std::move(bitmap); }
    HBITMAP get() const { return m_bitmap.get(); }

    int width = 0;
    int height = 0;

private:
    UniqueHBitmap m_bitmap;
};

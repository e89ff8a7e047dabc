// InDrawEventServiceData.h — the switch for showing connections: the layout helpers set it
// (ShowConnections), and the linked-frame marking and the hidden-link anchor pins draw only
// while it is set.
#pragma once
#include <cstdint>

class CInDrawEventServiceData {
public:
    // 1 while linked frames and hidden-link anchors are marked on screen; 0 at load.
    static inline int16_t sShowConnections = 0;
};

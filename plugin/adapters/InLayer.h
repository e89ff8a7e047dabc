// InLayer.h — CInLayer, the layers of the front document (object identifier 18): the layer of
// a box, a layer's visible and locked state by name, and a walk over the layer names. Names
// cross as 8-bit text in the system encoding.
#pragma once
#include <cstdint>

#include "IOS_Layer.h"
#include "layouthost/LHTypes.h"

class CInLayer final : public IOS_Layer {
public:
    void Release() override { delete this; }
    short SetupNextLayer() override;
    short NextLayer(IOS_String* name) override;
    short GetBoxLayer(long box, IOS_String* name) override;
    short IsLayerVisible(char* name) override;
    short IsLayerLocked(char* name) override;
    short NewLayer(char*, long) override { return 0; }
    short DeleteLayer(char*) override { return 0; }
    short MoveBoxToLayer(long, char*, IOS_String*) override { return 0; }
    short ShowLayer(char*, short) override { return 0; }
    short KeepRunaroundLayer(char*, short) override { return 0; }
    short LockLayer(char*, short) override { return 0; }

    // The document layer of that name in the front document (the first when names repeat),
    // or the null reference.
    static lh::UIDRef GetLayerByName(const char* name);

private:
    int32_t mPosition = 0;
};

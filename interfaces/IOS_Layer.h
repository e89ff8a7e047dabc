// IOS_Layer.h — the layers of the current document, addressed by name (object identifier 18).
// Core and hosts include this one header, so the 12 slots keep one order. Never reorder.
#pragma once

class IOS_String;

class IOS_Layer {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual short SetupNextLayer() = 0;                                           // slot 1
    virtual short NextLayer(IOS_String* name) = 0;                                // slot 2
    // 0 and the layer's name; any other value: the layer is unknown.
    virtual short GetBoxLayer(long box, IOS_String* name) = 0;                    // slot 3
    virtual short IsLayerVisible(char* name) = 0;                                 // slot 4
    virtual short IsLayerLocked(char* name) = 0;                                  // slot 5
    virtual short NewLayer(char* name, long flags) = 0;                           // slot 6
    virtual short DeleteLayer(char* name) = 0;                                    // slot 7
    virtual short MoveBoxToLayer(long box, char* name, IOS_String* previous) = 0; // slot 8
    virtual short ShowLayer(char* name, short on) = 0;                            // slot 9
    virtual short KeepRunaroundLayer(char* name, short on) = 0;                   // slot 10
    virtual short LockLayer(char* name, short on) = 0;                            // slot 11

protected:
    ~IOS_Layer() = default;
};

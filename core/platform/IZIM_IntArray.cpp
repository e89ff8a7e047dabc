// IZIM_IntArray.cpp — the integer-array service object: every slot forwards to its CB_Array.
#include "platform/IZIM_IntArray.h"

IZIM_IntArray::IZIM_IntArray() : mArray(10)
{
}

IZIM_IntArray::~IZIM_IntArray() = default;

void IZIM_IntArray::Release()
{
    delete this;
}

long IZIM_IntArray::Get(long index)
{
    return mArray.Get(index);
}

short IZIM_IntArray::Set(long index, long value)
{
    return mArray.Set(value, index);
}

void IZIM_IntArray::Add(long value)
{
    mArray.Add(value);
}

long IZIM_IntArray::Find(long value)
{
    return mArray.Find(value);
}

long IZIM_IntArray::Count()
{
    return mArray.CountItems();
}

void IZIM_IntArray::SetupNext()
{
    mArray.SetupNextitem();
}

short IZIM_IntArray::Next()
{
    return mArray.Nextitem();
}

void IZIM_IntArray::Free()
{
    mArray.Free();
}

// OnlineKeyValueListener.cpp - the online-key listener: it reads nothing it would have to keep.
#include "manager/OnlineKeyValueListener.h"

void OnlineKeyValueListener::OnValueChanged(const services::database::DataSnapshot&) {}

void OnlineKeyValueListener::OnCancelled(const services::database::Error&, const char*) {}

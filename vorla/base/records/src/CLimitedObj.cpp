/*
 * Defines the request object's constructor, which only passes the parent to QObject.
 */
#include "CLimitedObj.h"

CLimitedObj::CLimitedObj(QObject *parent) : QObject(parent) {}

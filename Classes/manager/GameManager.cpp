// GameManager.cpp - game configuration and the current-scene registry.

// Removed once the codec lands.

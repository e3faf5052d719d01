// Removed once the quantiser lands.

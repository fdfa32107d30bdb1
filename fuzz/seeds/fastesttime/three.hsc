<?xml version="1.0" encoding="UTF-8"?>
<fastesttimes>
  <fastesttime name="AB" game="easy.gms" level="3" score="200"/>
  <fastesttime name="C" game="hard.gms" level="5" score="999"/>
  <fastesttime name="XYZ" game="g" level="3" score="201"/>
  <comment/>
</fastesttimes>

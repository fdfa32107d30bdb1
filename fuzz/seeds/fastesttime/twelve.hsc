<fastesttimes>
<fastesttime name="P0" game="game0.gms" level="0" score="100"/>
<fastesttime name="P1" game="game1.gms" level="1" score="99"/>
<fastesttime name="P2" game="game2.gms" level="2" score="98"/>
<fastesttime name="P3" game="game3.gms" level="3" score="97"/>
<fastesttime name="P4" game="game4.gms" level="0" score="96"/>
<fastesttime name="P5" game="game5.gms" level="1" score="x"/>
<fastesttime name="P6" game="game6.gms" level="2" score="94"/>
<fastesttime name="P7" game="game7.gms" level="3" score="93"/>
<fastesttime name="P8" game="game8.gms" level="0" score="92"/>
<fastesttime name="P9" game="game9.gms" level="1" score="91"/>
<fastesttime name="P10" game="game10.gms" level="2" score="90"/>
<fastesttime name="P11" game="game11.gms" level="3" score="89"/>
</fastesttimes>